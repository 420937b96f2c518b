// A line on stderr, rewritten in place, saying how much machine time has been recorded
// (of the total, when the run's end is known): only when stderr is a terminal, at most a
// few times a second of host time.
#pragma once

#include <chrono>
#include <cstdio>
#include <optional>

#include "platform/pc/machine_time.h"

namespace host {

class RecordProgress {
  public:
    // Shown on out only when out is a terminal; the constructor shows it anywhere.
    static RecordProgress onTerminal(std::FILE* out, std::optional<pc::TimeNs> totalNs);
    RecordProgress() = default;
    RecordProgress(std::FILE* out, std::optional<pc::TimeNs> totalNs);

    void update(pc::TimeNs recordedNs);
    // The last figure and the end of the line; nothing more is written after it.
    void end(pc::TimeNs recordedNs);

  private:
    void write(pc::TimeNs recordedNs);

    std::FILE* out_ = nullptr;
    std::optional<pc::TimeNs> totalNs_;
    std::chrono::steady_clock::time_point nextWrite_{};
};

}  // namespace host
