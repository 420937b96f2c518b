#include "platform/host/key_recorder.h"

#include <cerrno>
#include <cstring>

#include "platform/host/key_script.h"
#include "platform/host/output_files.h"

namespace host {

std::unique_ptr<KeyRecorder> KeyRecorder::create(const std::filesystem::path& file,
                                                 pc::Machine& machine, std::string& whyNot) {
    std::FILE* f = openOutput(file, "create", whyNot);
    if (f == nullptr) {
        return nullptr;
    }
    std::unique_ptr<KeyRecorder> recorder(new KeyRecorder(f, machine));
    machine.keyboard().setTakeListener(recorder.get());
    return recorder;
}

KeyRecorder::~KeyRecorder() {
    machine_.keyboard().setTakeListener(nullptr);
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void KeyRecorder::keyTaken(uint16_t keyWord) {
    // Only the frame loop polls in mode 13h; frame N's poll follows frame N - 1's copy.
    When when;
    if (machine_.vga().mode() == 0x13) {
        when = {When::Kind::frame, machine_.framesCopied() + 1};
    } else {
        when = {When::Kind::time, static_cast<uint64_t>(machine_.now() / pc::nsPerMs)};
    }
    const std::string line = keyScriptEntry(when, keyWord) + "\n";
    failed_ |= std::fputs(line.c_str(), file_) < 0 || std::fflush(file_) != 0;
}

bool KeyRecorder::finish(std::string_view endedBy, bool abrupt) {
    if (file_ == nullptr) {
        return !failed_;
    }
    if (machine_.endingOnRequest() || abrupt) {
        // The end request was taken at the next service point: in the frame loop before
        // frame N + 1's copy (the exit may have set the text mode since), else within the
        // millisecond after.
        When when;
        if (machine_.framesCopied() > 0) {
            when = {When::Kind::frame, machine_.framesCopied()};
        } else {
            when = {When::Kind::time,
                    static_cast<uint64_t>((machine_.now() + pc::nsPerMs - 1) / pc::nsPerMs)};
        }
        std::string line = keyScriptEnd(when);
        if (!endedBy.empty()) {
            line.append("  # ended by ").append(endedBy);
        }
        line += "\n";
        failed_ |= std::fputs(line.c_str(), file_) < 0;
    }
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return closed && !failed_;
}

}  // namespace host
