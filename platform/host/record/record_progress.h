// A line on stderr, rewritten in place, saying how much machine time has been recorded
// and, when the run's end is known, how far to it: of the total machine time for an end at
// tN, the frame loop's frame of N for an end at fN (the title sequence's length is not
// known before it has run). Only when stderr is a terminal, at most a few times a second of
// host time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/host/key_script.h"
#include "platform/pc/machine_time.h"

namespace host {

class RecordProgress {
  public:
    // Shown on out only when out is a terminal; the constructor shows it anywhere.
    static RecordProgress onTerminal(std::FILE* out, std::optional<When> end);
    RecordProgress() = default;
    RecordProgress(std::FILE* out, std::optional<When> end);

    void update(pc::TimeNs recordedNs);
    // The frame loop's frame on the screen now (frame 1 is the scene's first).
    void frameShown(uint64_t frame) { frame_ = frame; }
    // The last figure and the end of the line; nothing more is written after it.
    void end(pc::TimeNs recordedNs);

  private:
    void write(pc::TimeNs recordedNs);

    std::FILE* out_ = nullptr;
    std::optional<When> end_;
    uint64_t frame_ = 0;
    std::size_t shownLength_ = 0;  // of the line on the terminal now
    std::chrono::steady_clock::time_point nextWrite_{};
};

}  // namespace host
