// The run's record of its inputs: every key that entered the machine (through the
// keyboard interrupt, or a terminal's line into the buffer) and every change of the
// machine's speed, each with the stamp of the service point where it came. A run is a
// function of these (scheduler.h), so the record is what brings a run back to any of its
// moments: after a keyframe is put back, the record's inputs after the keyframe come again
// at their stamps (Moments types them), the run's old future, until a new input comes; that
// one starts a new branch: what the record held after it is dropped.
//
// It also keeps where keys stopped coming: the first point at which the machine found that
// nothing would bring a key any more (no window, no key due), after which a line read ends
// and a wait for input ends the run. A replay answers the same there, so a run without a
// window comes back to the same moments.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/pc/frontend.h"
#include "platform/pc/machine_time.h"

namespace pc {

struct LoggedInput {
    enum class Kind : uint8_t { key, speed };
    Kind kind = Kind::key;
    InputStamp at;
    KeyStroke key;
    double framesPerSecond = 0;  // a speed's
};

class InputLog {
  public:
    const std::vector<LoggedInput>& entries() const { return entries_; }
    // The inputs before a point: those whose stamps lie before `before`.
    std::vector<LoggedInput> before(InputStamp before) const;

    // An input that came live. Where the record still held inputs to come (after a
    // rewind), they are dropped first: gives whether that made a new branch.
    bool add(const LoggedInput& input);

    // ---- Replay -----------------------------------------------------------------------
    // After a keyframe put back: the inputs after the service point lastKept are to come.
    void replayAfter(InputStamp lastKept);
    // The next input to come again, when one is due at a service point stamped at.
    const LoggedInput* due(InputStamp at) const;
    void replayed() { ++next_; }
    // The next one's time, or never.
    TimeNs nextTime() const;
    bool replaying() const { return next_ < entries_.size(); }

    // ---- Where keys stopped coming ----------------------------------------------------
    void noteKeysEnded(InputStamp at);
    std::optional<InputStamp> keysEnded() const { return keysEnded_; }
    // Whether a key could still come at a point, as in the run recorded.
    bool keysMayComeAt(InputStamp at) const { return !keysEnded_ || at < *keysEnded_; }

    // A record read back (a saved moment): its inputs to come from the start.
    void load(std::vector<LoggedInput> entries, std::optional<InputStamp> keysEnded);

  private:
    std::vector<LoggedInput> entries_;
    std::size_t next_ = 0;
    std::optional<InputStamp> keysEnded_;
};

}  // namespace pc
