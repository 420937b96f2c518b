/*
 * Keeps the inputs in a list with a cursor, next_: entries before it have happened, those from it
 * on are still to come. replayAfter and load move the cursor back, due hands out the entry under
 * it, and a live input given to add cuts off whatever was still to come.
 */
#include "platform/pc/input_log.h"

#include <algorithm>

namespace pc {

std::vector<LoggedInput> InputLog::before(InputStamp before) const {
    std::vector<LoggedInput> kept;
    for (const LoggedInput& input : entries_) {
        if (input.at < before) {
            kept.push_back(input);
        }
    }
    return kept;
}

bool InputLog::add(const LoggedInput& input) {
    // With three entries and next_ at 1, entries 1 and 2 go and the new input becomes entry 1.
    const bool branch = next_ < entries_.size();
    if (branch) {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(next_), entries_.end());
        // Keys that stopped coming in the old future may come in the new one.
        if (keysEnded_ && input.at <= *keysEnded_) {
            keysEnded_.reset();
        }
    }
    entries_.push_back(input);
    next_ = entries_.size();
    return branch;
}

void InputLog::replayAfter(InputStamp lastKept) {
    // Works because the entries stand in stamp order; with none later, next_ becomes the size and
    // nothing replays.
    const auto first = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const LoggedInput& input) { return input.at > lastKept; });
    next_ = static_cast<std::size_t>(first - entries_.begin());
}

const LoggedInput* InputLog::due(InputStamp at) const {
    if (next_ < entries_.size() && entries_[next_].at <= at) {
        return &entries_[next_];
    }
    return nullptr;
}

TimeNs InputLog::nextTime() const {
    return next_ < entries_.size() ? entries_[next_].at.timeNs : never;
}

void InputLog::noteKeysEnded(InputStamp at) {
    if (!keysEnded_) {
        keysEnded_ = at;
    }
}

void InputLog::load(std::vector<LoggedInput> entries, std::optional<InputStamp> keysEnded) {
    entries_ = std::move(entries);
    // Stable, so inputs with equal stamps replay in the order given.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const LoggedInput& a, const LoggedInput& b) { return a.at < b.at; });
    next_ = 0;
    keysEnded_ = keysEnded;
}

}  // namespace pc
