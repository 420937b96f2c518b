/*
 * Merges what several input sources hold into one queue of press and release events, and turns
 * that queue and the machine's time into keystrokes. hold() and drop() change a source's set and
 * queue only the difference in the union of all sets; the keyboard's calls append to the same
 * queue. service() empties the queue in order, keeps down_ in step with it, then types the repeats
 * that have come due and works out when the next one is.
 */
#include "platform/host/control_keys.h"

#include <algorithm>

namespace host {

HeldSet ControlKeys::held() const {
    HeldSet all;
    for (const auto& [source, set] : sources_) {
        all |= set;
    }
    return all;
}

// A control held by two sources is pressed when the first takes it and let go when the last
// does. Changes at one moment go releases first: a thumb rocking from Left to Right.
void ControlKeys::queueChanges(const HeldSet& before, const HeldSet& after) {
    using Kind = Event::Kind;
    for (const bool pressed : {false, true}) {
        const ControlSet changedControls =
            pressed ? after.controls & ~before.controls : before.controls & ~after.controls;
        const HostActionSet changedActions =
            pressed ? after.actions & ~before.actions : before.actions & ~after.actions;
        for (std::size_t i = 0; i < controlCount; ++i) {
            if (changedControls[i]) {
                events_.push_back(
                    {pressed ? Kind::press : Kind::release, static_cast<Control>(i), {}});
            }
        }
        for (std::size_t i = 0; i < hostActionCount; ++i) {
            if (changedActions[i]) {
                events_.push_back({pressed ? Kind::actionPress : Kind::actionRelease,
                                   Control::count,
                                   {},
                                   pc::Key::count,
                                   static_cast<HostAction>(i)});
            }
        }
    }
}

void ControlKeys::hold(int source, HeldSet held) {
    // Taken before the source's set changes, because events come from comparing the unions. If one
    // source holds Up and a second takes it too, the union stays the same and nothing is queued.
    const HeldSet before = this->held();
    auto at = std::find_if(sources_.begin(), sources_.end(),
                           [source](const auto& entry) { return entry.first == source; });
    if (at == sources_.end()) {
        sources_.emplace_back(source, held);
    } else {
        at->second = held;
    }
    queueChanges(before, this->held());
}

void ControlKeys::drop(int source) {
    const HeldSet before = held();
    std::erase_if(sources_, [source](const auto& entry) { return entry.first == source; });
    queueChanges(before, held());
}

void ControlKeys::typeKey(pc::KeyStroke key) {
    events_.push_back({Event::Kind::key, Control::count, key});
}

void ControlKeys::pressKey(pc::Key key, pc::KeyStroke stroke) {
    // Control::count stands for no control; service() reads the stroke and the keyboard key of
    // this event instead.
    events_.push_back({Event::Kind::keyDown, Control::count, stroke, key});
}

void ControlKeys::releaseKey(pc::Key key) {
    events_.push_back({Event::Kind::keyUp, Control::count, {}, key});
}

void ControlKeys::typeStroke(pc::Machine& machine, pc::KeyStroke key) {
    machine.typeKey(key);
    if (typed) {
        typed(std::nullopt, key.keyWord);
    }
}

// The next time counts from the time that was due, not from now, so small delays don't add up: due
// at 500 ms and served at 510, the next repeat is at about 591.7 ms. Served at 700 ms, that time
// has already passed, so it becomes about 791.7 ms.
template <typename Type>
void ControlKeys::repeatIfDue(pc::TimeNs now, pc::TimeNs& nextRepeatNs, Type type) {
    if (now < nextRepeatNs) {
        return;
    }
    type();
    nextRepeatNs += typematicPeriodNs;
    // A late service (a stalled host) repeats once, not in a burst.
    if (nextRepeatNs <= now) {
        nextRepeatNs = now + typematicPeriodNs;
    }
}

void ControlKeys::type(pc::Machine& machine, Control control) {
    // The wait is asked once, before the first word is typed, so a two-key answer such as y and
    // Enter comes whole from one key list.
    for (const uint16_t word : controlKeyWords(control, machine.inputWait())) {
        machine.typeKey(pc::KeyStroke::word(word));
        if (typed) {
            typed(control, word);
        }
    }
}

std::vector<ActionInput> ControlKeys::service(pc::Machine& machine) {
    const pc::TimeNs now = machine.now();
    if (events_.empty() && now < nextDueNs_) {
        return {};
    }
    std::vector<ActionInput> actions;
    // The queue is emptied before the loop, so an event that the typed callback adds waits for the
    // next service() and doesn't disturb this iteration.
    for (const Event& event : std::exchange(events_, {})) {
        const auto i = static_cast<std::size_t>(event.control);
        switch (event.kind) {
            case Event::Kind::key:
                typeStroke(machine, event.key);
                break;
            case Event::Kind::keyDown:
                typeStroke(machine, event.key);
                repeatingKey_ = event.keyboardKey;
                repeatingStroke_ = event.key;
                keyRepeatNs_ = now + typematicDelayNs;
                break;
            case Event::Kind::keyUp:
                // Letting go of an earlier key leaves the repeat of a later one running: with A
                // down, B down, A up, B goes on repeating.
                if (event.keyboardKey == repeatingKey_) {
                    repeatingKey_ = pc::Key::count;
                    keyRepeatNs_ = pc::never;
                }
                break;
            case Event::Kind::press:
                down_.controls.set(i);
                type(machine, event.control);
                nextRepeatNs_[i] = now + typematicDelayNs;
                break;
            case Event::Kind::release:
                down_.controls.reset(i);
                break;
            case Event::Kind::actionPress:
                down_.actions.set(static_cast<std::size_t>(event.action));
                actions.push_back({event.action, true});
                break;
            case Event::Kind::actionRelease:
                down_.actions.reset(static_cast<std::size_t>(event.action));
                // Only a held action reports its release; the others act on the press alone.
                if (hostActionInfo(event.action).held) {
                    actions.push_back({event.action, false});
                }
                break;
        }
    }
    // Rebuilt from what is still down, so a control let go no longer sets the next due time.
    nextDueNs_ = pc::never;
    for (std::size_t i = 0; i < controlCount; ++i) {
        const ControlInfo& info = controlTable()[i];
        if (!down_.controls[i] || !info.repeats) {
            continue;
        }
        repeatIfDue(now, nextRepeatNs_[i], [&] { type(machine, info.control); });
        nextDueNs_ = std::min(nextDueNs_, nextRepeatNs_[i]);
    }
    if (repeatingKey_ != pc::Key::count) {
        repeatIfDue(now, keyRepeatNs_, [&] { typeStroke(machine, repeatingStroke_); });
        nextDueNs_ = std::min(nextDueNs_, keyRepeatNs_);
    }
    return actions;
}

pc::TimeNs ControlKeys::nextEventTime() const {
    // Queued events are due at once, hence the time 0.
    return events_.empty() ? nextDueNs_ : 0;
}

}  // namespace host
