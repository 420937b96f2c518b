#include "platform/host/scripted_input.h"

#include <algorithm>

namespace host {

ScriptedInput::ScriptedInput(std::vector<ScriptedKey> keys, std::optional<When> exitAfter)
    : exitAfter_(exitAfter) {
    for (const ScriptedKey& key : keys) {
        (key.when.kind == When::Kind::time ? timeKeys_ : frameKeys_).push_back(key);
    }
    auto byValue = [](const ScriptedKey& a, const ScriptedKey& b) {
        return a.when.value < b.when.value;
    };
    std::stable_sort(timeKeys_.begin(), timeKeys_.end(), byValue);
    std::stable_sort(frameKeys_.begin(), frameKeys_.end(), byValue);
}

bool ScriptedInput::due(const pc::Machine& machine, const When& when) const {
    if (when.kind == When::Kind::time) {
        return machine.now() >= when.timeNs();
    }
    // Frame N's key poll comes after frame N - 1's copy, once the frame loop runs.
    auto& m = const_cast<pc::Machine&>(machine);
    return m.vga().mode() == 0x13 && m.framesCopied() + 1 >= std::max<uint64_t>(when.value, 1);
}

void ScriptedInput::press(pc::Machine& machine, const ScriptedKey& key) {
    if (key.pauseKey) {
        machine.typeKey(pc::KeyStroke::pauseKey());
    } else {
        machine.typeKey(pc::KeyStroke::word(key.keyWord));
    }
}

void ScriptedInput::deliver(pc::Machine& machine) {
    while (nextTimeKey_ < timeKeys_.size() && due(machine, timeKeys_[nextTimeKey_].when)) {
        press(machine, timeKeys_[nextTimeKey_++]);
    }
    while (nextFrameKey_ < frameKeys_.size() && due(machine, frameKeys_[nextFrameKey_].when)) {
        press(machine, frameKeys_[nextFrameKey_++]);
    }
    if (exitAfter_ && !exitRequested_ && exitAfter_->kind == When::Kind::time &&
        machine.now() >= exitAfter_->timeNs()) {
        exitRequested_ = true;
        machine.requestBreak();
    }
}

void ScriptedInput::service(pc::Machine& machine) {
    deliver(machine);
}

void ScriptedInput::frameCopied(pc::Machine& machine, uint64_t frame) {
    if (exitAfter_ && !exitRequested_ && exitAfter_->kind == When::Kind::frame &&
        frame >= exitAfter_->value) {
        exitRequested_ = true;
        machine.requestBreak();
    }
    deliver(machine);
}

void ScriptedInput::modeSet(pc::Machine& machine) {
    deliver(machine);
}

pc::TimeNs ScriptedInput::nextEventTime(const pc::Machine&) const {
    pc::TimeNs next = pc::never;
    if (nextTimeKey_ < timeKeys_.size()) {
        next = timeKeys_[nextTimeKey_].when.timeNs();
    }
    if (exitAfter_ && !exitRequested_ && exitAfter_->kind == When::Kind::time) {
        next = std::min(next, exitAfter_->timeNs());
    }
    return next;
}

bool ScriptedInput::exhausted() const {
    return nextTimeKey_ == timeKeys_.size() && nextFrameKey_ == frameKeys_.size();
}

}  // namespace host
