// A recording's pictures, taken at a fixed rate in machine time: output frame n shows what a
// monitor showed at machine time offset + n / rate, the picture the display latched at the
// last vertical retrace start at or before that time (retrace_latch.h), never one half
// drawn. It is taken at the first service point at or after that time, so still screens
// are taken too. Consecutive frames of one picture come as one run.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "platform/pc/machine.h"

namespace host {

class FrameSampler {
  public:
    struct Run {
        std::shared_ptr<const pc::IndexedImage> image;
        uint64_t imageId = 0;  // the display's picture number
        uint64_t firstFrame = 0;
        uint64_t count = 0;
    };

    // Output frame n's time from the recording's start.
    static pc::TimeNs frameTimeNs(uint64_t frame);

    // Takes the frames whose machine time is at most upTo.
    void take(pc::Machine& machine, pc::TimeNs upTo);
    // At the program's end: the frames up to now and, when the run ends on a message of its
    // own (not one asked for), a second of that screen: its last writes, from the next
    // retrace on.
    void takeAtExit(pc::Machine& machine);
    // Frame n's machine time is offset + frameTimeNs(n) from now on: a stretch of machine
    // time left out of the recording (or its start). The next frame shows the picture the
    // display holds at the next take.
    void setOffset(pc::TimeNs offsetNs);
    // The frames before `frame` are left out (a recording that begins at a moment): the runs
    // taken so far go, the next frame taken is `frame`, as the whole recording's.
    void skipTo(uint64_t frame);

    // The runs taken and not yet handed on; whoever writes them pops them.
    std::deque<Run>& runs() { return runs_; }
    uint64_t framesTaken() const { return framesTaken_; }

  private:
    std::deque<Run> runs_;
    uint64_t framesTaken_ = 0;
    pc::TimeNs offsetNs_ = 0;
    // The display's picture at the last take, and its retrace start.
    std::shared_ptr<const pc::IndexedImage> previous_;
    uint64_t previousNumber_ = 0;
    pc::TimeNs previousRetraceNs_ = 0;
};

}  // namespace host
