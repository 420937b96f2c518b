// Keys from the key script into the BIOS buffer at their moments, and the end of a run
// that --exit-after or the script's end entries ask for (as if the user pressed Ctrl+C):
// the first that comes ends it.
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
    // While keys at machine times are still to come: a line read waits for them.
    bool takesKeys() const override;
    // Its keys are the run's inputs: they come also while a seek runs the machine unseen.
    bool runsUnseen() const override { return true; }
    bool exhausted() const;
    // What of it ended the run ("--exit-after", "the key script's end entry"), or nothing.
    const char* endedRun() const { return endedBy_; }

  private:
    bool due(const pc::Machine& machine, const When& when) const;
    void deliver(pc::Machine& machine);
    static void press(pc::Machine& machine, const ScriptedKey& key);

    std::vector<ScriptedKey> timeKeys_;   // by time
    std::vector<ScriptedKey> frameKeys_;  // by frame
    std::size_t nextTimeKey_ = 0;
    std::size_t nextFrameKey_ = 0;

    struct End {
        When when;
        const char* what = "";
    };
    void checkEnds(pc::Machine& machine, When::Kind kind, uint64_t frame);

    std::vector<End> ends_;  // --exit-after and the end entries
    bool exitRequested_ = false;
    const char* endedBy_ = nullptr;
};

}  // namespace host
