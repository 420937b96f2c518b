/*
 * Measures one run on two clocks, the machine's and the host's steady clock, and prints the totals
 * as one line on stderr at exit. The first service call sets the host start, the copy of frame 1
 * marks where the frame loop begins, and atExit works out both loop rates from these marks.
 */
#include "platform/host/stats.h"

#include <cstdio>

namespace host {

void StatsReport::service(pc::Machine&) {
    if (!started_) {
        started_ = true;
        start_ = std::chrono::steady_clock::now();
    }
}

double StatsReport::hostSeconds() const {
    // Before the first service call start_ holds no real time, so the elapsed time is given as 0.
    if (!started_) {
        return 0;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void StatsReport::frameCopied(pc::Machine& machine, uint64_t frame) {
    if (frame == 1) {
        firstFrameHostSeconds_ = hostSeconds();
        firstFrameMachineNs_ = machine.now();
    }
}

void StatsReport::atExit(pc::Machine& machine, int) {
    const pc::MachineStats& s = machine.stats();
    const double machineSeconds = static_cast<double>(machine.now()) / pc::nsPerSecond;
    const double hostSeconds = this->hostSeconds();
    const double frames = static_cast<double>(s.frames);
    // The frame loop alone: from the first frame's copy on.
    double loopHost = 0;
    double loopMachine = 0;
    // A rate needs at least two frames, and the -1 that firstFrameHostSeconds_ starts with means
    // that frame 1 was not seen; in either case both rates stay 0.
    if (s.frames > 1 && firstFrameHostSeconds_ >= 0) {
        // Frame 1 opens the span, so 71 frames hold 70 intervals: over 2 s that is 35 frames/s.
        loopHost = (frames - 1) / (hostSeconds - firstFrameHostSeconds_);
        const double machineSpan =
            static_cast<double>(machine.now() - firstFrameMachineNs_) / pc::nsPerSecond;
        loopMachine = machineSpan > 0 ? (frames - 1) / machineSpan : 0;
    }
    // The breaks in what was heard: the card's timeline's and the audio device's.
    const uint64_t deviceGaps = audioDevice_ != nullptr ? audioDevice_->gaps : 0;
    std::fprintf(stderr,
                 "stats: frames %llu, machine %.3f s, host %.3f s, frame loop %.1f frames/s "
                 "machine, %.1f frames/s host, audio blocks %llu, gaps %llu, late samples %llu",
                 static_cast<unsigned long long>(s.frames), machineSeconds, hostSeconds,
                 loopMachine, loopHost, static_cast<unsigned long long>(s.audioBlocks),
                 static_cast<unsigned long long>(s.audioGaps + deviceGaps),
                 static_cast<unsigned long long>(s.audioLateSamples));
    if (audioDevice_ != nullptr && audioDevice_->countsFrames) {
        std::fprintf(stderr, ", audio device frames dropped %llu, short %llu",
                     static_cast<unsigned long long>(audioDevice_->droppedFrames),
                     static_cast<unsigned long long>(audioDevice_->shortFrames));
    }
    std::fputc('\n', stderr);
}

}  // namespace host
