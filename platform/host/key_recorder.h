// --record-keys: every key word the program takes from the BIOS buffer, as a key script
// entry, one a line: fN when frame N's key poll took it, tN (machine time in ms) before the
// frame loop. Replayed with --keys @FILE, the frame loop takes the same keys in the same
// frames. Each line is written as it comes, so an interrupted run keeps its keys.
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
    // False when a write failed.
    bool finish();

  private:
    KeyRecorder(std::FILE* file, pc::Machine& machine) : file_(file), machine_(machine) {}

    std::FILE* file_;
    pc::Machine& machine_;
    bool failed_ = false;
};

}  // namespace host
