#include "platform/host/key_recorder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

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

void KeyRecorder::keyTaken(uint16_t keyWord, bool pauseKey, pc::InputStamp typed, pc::KeyTaker by) {
    // A key the frame loop's poll takes is taken there, whatever came before it.
    const std::optional<uint64_t> poll = machine_.nextKeyPollFrame();
    const When when = by == pc::KeyTaker::readKey && poll ? When::frame(*poll) : When::time(typed);
    const std::string entry = pauseKey ? whenText(when) + ":Pause" : keyScriptEntry(when, keyWord);
    Line line{machine_.inputStamp(), entry + "\n"};
    if (next_ < lines_.size()) {
        if (lines_[next_] == line) {
            ++next_;  // taken again as it was
            return;
        }
        dropFromNext();  // the run goes otherwise: a new branch
    }
    lines_.push_back(std::move(line));
    next_ = lines_.size();
    write(lines_.back().text);
}

void KeyRecorder::write(const std::string& text) {
    failed_ |= std::fputs(text.c_str(), file_) < 0 || std::fflush(file_) != 0;
}

bool KeyRecorder::isRewritable() const {
    struct stat status {};
    return file_ != nullptr && ::fstat(::fileno(file_), &status) == 0 && S_ISREG(status.st_mode);
}

void KeyRecorder::putBack(pc::InputStamp lastKept) {
    next_ = static_cast<std::size_t>(
        std::partition_point(lines_.begin(), lines_.end(),
                             [&](const Line& line) { return line.taken <= lastKept; }) -
        lines_.begin());
}

void KeyRecorder::dropFromNext() {
    if (next_ >= lines_.size() || file_ == nullptr) {
        return;
    }
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(next_), lines_.end());
    // Written anew from the start, the keys kept, as one file of the run's last branch.
    if (!isRewritable() || std::fflush(file_) != 0 || ::ftruncate(::fileno(file_), 0) != 0) {
        failed_ = true;
        return;
    }
    std::rewind(file_);
    for (const Line& line : lines_) {
        write(line.text);
    }
}

bool KeyRecorder::finish(std::string_view endedBy, bool abrupt) {
    if (file_ == nullptr) {
        return !failed_;
    }
    // The keys of a future the run went back from and never came to again.
    dropFromNext();
    if (machine_.endingOnRequest() || abrupt) {
        // The end request was taken at the service point after it: where it came at a
        // service point, at that point; at a frame's copy, after frame N (the exit may have
        // set the text mode since); an abrupt end, where the machine stood.
        When when;
        const pc::InputStamp last = machine_.inputStamp();
        if (const auto stamp = machine_.breakStamp(); stamp && !abrupt) {
            when = When::time(*stamp);
        } else if (abrupt) {
            when = When::time(last.timeNs == machine_.now() ? last
                                                            : pc::InputStamp{machine_.now(), 0});
        } else if (machine_.framesCopied() > 0) {
            when = When::frame(machine_.framesCopied());
        } else {
            when = When::milliseconds(
                static_cast<uint64_t>((machine_.now() + pc::nsPerMs - 1) / pc::nsPerMs));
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
