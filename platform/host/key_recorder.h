// --record-keys: every key word the program takes from the BIOS buffer, as a key script
// entry, one a line: fN when frame N's key poll took it, tN (machine time in ms) before the
// frame loop. Replayed with --keys @FILE, the frame loop takes the same keys in the same
// frames. Each line is written as it comes, so an interrupted run keeps its keys. A run
// ended from outside the program (a signal, a closed window, --exit-after) ends the file
// with an end entry where it ended (fN: after frame N; tN before the frame loop) and how
// in a comment, so that a replay ends there too; a run the program ended itself needs
// none, its keys lead a replay to the same end (F10, a declined prompt).
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/pc/machine.h"

namespace host {

class KeyRecorder : public pc::KeyTakeListener {
  public:
    // Gives nothing (and a reason) when the file cannot be created.
    static std::unique_ptr<KeyRecorder> create(const std::filesystem::path& file,
                                               pc::Machine& machine, std::string& whyNot);
    ~KeyRecorder() override;
    KeyRecorder(const KeyRecorder&) = delete;
    KeyRecorder& operator=(const KeyRecorder&) = delete;

    void keyTaken(uint16_t keyWord) override;
    // Once the run has ended: writes its end when it was asked for, or when the program
    // never got to its end (abrupt), endedBy saying how ("closing the window"), and closes
    // the file. False when a write failed.
    bool finish(std::string_view endedBy = {}, bool abrupt = false);

  private:
    KeyRecorder(std::FILE* file, pc::Machine& machine) : file_(file), machine_(machine) {}

    std::FILE* file_;
    pc::Machine& machine_;
    bool failed_ = false;
};

}  // namespace host
