// Keys from the key script into the BIOS buffer at their moments, and the end of a run
// that --exit-after asks for (as if the user pressed Ctrl+C).
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/host/key_script.h"
#include "platform/pc/machine.h"

namespace host {

class ScriptedInput : public pc::Frontend {
  public:
    ScriptedInput(std::vector<ScriptedKey> keys, std::optional<When> exitAfter);

    void service(pc::Machine& machine) override;
    void frameCopied(pc::Machine& machine, uint64_t frame) override;
    void modeSet(pc::Machine& machine) override;
    pc::TimeNs nextEventTime(const pc::Machine& machine) const override;
    bool exhausted() const;

  private:
    bool due(const pc::Machine& machine, const When& when) const;
    void deliver(pc::Machine& machine);
    static void press(pc::Machine& machine, const ScriptedKey& key);

    std::vector<ScriptedKey> timeKeys_;   // by time
    std::vector<ScriptedKey> frameKeys_;  // by frame
    std::size_t nextTimeKey_ = 0;
    std::size_t nextFrameKey_ = 0;
    std::optional<When> exitAfter_;
    bool exitRequested_ = false;
};

}  // namespace host
