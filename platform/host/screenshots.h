// --screenshot WHEN=FILE.png: what the display shows at a frame or a machine time, at the
// mode's own resolution. In a run whose outputs begin at a moment (--start-at), none is
// taken before it: those due before are missed, one due at the moment is taken there.
#pragma once

#include <filesystem>
#include <vector>

#include "platform/host/key_script.h"
#include "platform/pc/machine.h"

namespace host {

struct ScreenshotRequest {
    When when;
    std::filesystem::path file;
};

class Screenshots : public pc::Frontend {
  public:
    explicit Screenshots(std::vector<ScreenshotRequest> requests);

    void service(pc::Machine& machine) override;
    void frameCopied(pc::Machine& machine, uint64_t frame) override;
    pc::TimeNs nextEventTime(const pc::Machine& machine) const override;
    void atExit(pc::Machine& machine, int status) override;
    // False once a screenshot could not be written (it was reported).
    bool allWritten() const { return !failed_; }
    // Whether the run ended before a screenshot's moment (it was reported).
    bool missed() const { return missed_; }
    bool pending() const { return !pending_.empty(); }

    void waitForBegin() { waiting_ = true; }
    void begin(pc::Machine& machine);

  private:
    void take(pc::Machine& machine, ScreenshotRequest& request);

    std::vector<ScreenshotRequest> pending_;
    bool failed_ = false;
    bool missed_ = false;
    bool waiting_ = false;
};

}  // namespace host
