/*
 * Types scripted keys into the machine when they fall due and requests a break at the first end
 * that is reached. The constructor splits the entries into a queue by time, a queue by frame and a
 * list of ends; an index into each queue marks the next key to type. service, frameCopied and
 * modeSet all go through deliver, while nextEventTime tells the earliest time that still matters.
 */
#include "platform/host/scripted_input.h"

#include <algorithm>
#include <optional>

namespace host {

ScriptedInput::ScriptedInput(std::vector<ScriptedKey> keys, std::optional<When> exitAfter) {
    if (exitAfter) {
        ends_.push_back({*exitAfter, "--exit-after"});
    }
    for (const ScriptedKey& key : keys) {
        if (key.end) {
            ends_.push_back({key.when, "the key script's end entry"});
        } else {
            (key.when.kind == When::Kind::time ? timeKeys_ : frameKeys_).push_back(key);
        }
    }
    // Stable, so that keys given for the same moment are typed in the script's order.
    std::stable_sort(
        timeKeys_.begin(), timeKeys_.end(),
        [](const ScriptedKey& a, const ScriptedKey& b) { return a.when.stamp() < b.when.stamp(); });
    std::stable_sort(
        frameKeys_.begin(), frameKeys_.end(),
        [](const ScriptedKey& a, const ScriptedKey& b) { return a.when.value < b.when.value; });
}

namespace {

// Where the run stands: the last service point, or once time has moved on past it (a
// frame's copy after its drawing), the first point to come at the new time.
pc::InputStamp standing(const pc::Machine& machine) {
    const pc::InputStamp last = machine.inputStamp();
    return last.timeNs == machine.now() ? last : pc::InputStamp{machine.now(), 0};
}

}  // namespace

bool ScriptedInput::due(const pc::Machine& machine, const When& when) const {
    if (when.kind == When::Kind::time) {
        return when.reachedAt(standing(machine));
    }
    // A frame key goes by the frame of the machine's next key poll, and stays queued while there
    // is none. Frame 0 is treated as frame 1.
    const std::optional<uint64_t> poll = machine.nextKeyPollFrame();
    return poll && *poll >= std::max<uint64_t>(when.value, 1);
}

void ScriptedInput::press(pc::Machine& machine, const ScriptedKey& key) {
    if (key.pauseKey) {
        machine.typeKey(pc::KeyStroke::pauseKey());
    } else {
        machine.typeKey(pc::KeyStroke::word(key.keyWord));
    }
}

void ScriptedInput::deliver(pc::Machine& machine) {
    // The queue is sorted, so the first key not yet due ends the loop. Several due at once are all
    // typed in this one call, time keys ahead of frame keys.
    while (nextTimeKey_ < timeKeys_.size() && due(machine, timeKeys_[nextTimeKey_].when)) {
        press(machine, timeKeys_[nextTimeKey_++]);
    }
    while (nextFrameKey_ < frameKeys_.size() && due(machine, frameKeys_[nextFrameKey_].when)) {
        press(machine, frameKeys_[nextFrameKey_++]);
    }
    checkEnds(machine, When::Kind::time, 0);
}

void ScriptedInput::checkEnds(pc::Machine& machine, When::Kind kind, uint64_t frame) {
    for (const End& end : ends_) {
        // Only the first end reached counts. --exit-after heads the list, so it is the one named
        // when a script's end of the same kind is due in the same check.
        if (exitRequested_) {
            return;
        }
        if (end.when.kind != kind) {
            continue;
        }
        const bool due = kind == When::Kind::time ? end.when.reachedAt(standing(machine))
                                                  : frame >= end.when.value;
        if (due) {
            exitRequested_ = true;
            endedBy_ = end.what;
            machine.requestBreak();
        }
    }
}

void ScriptedInput::service(pc::Machine& machine) {
    deliver(machine);
}

void ScriptedInput::frameCopied(pc::Machine& machine, uint64_t frame) {
    // Ends by frame are checked here alone, before the frame's keys; ends by time come after the
    // keys, in deliver.
    checkEnds(machine, When::Kind::frame, frame);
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
    for (const End& end : ends_) {
        // Once the exit is requested the ends are spent, and their times no longer hold the next
        // event back.
        if (!exitRequested_ && end.when.kind == When::Kind::time) {
            next = std::min(next, end.when.timeNs());
        }
    }
    return next;
}

bool ScriptedInput::takesKeys() const {
    return nextTimeKey_ < timeKeys_.size();
}

bool ScriptedInput::exhausted() const {
    return nextTimeKey_ == timeKeys_.size() && nextFrameKey_ == frameKeys_.size();
}

}  // namespace host
