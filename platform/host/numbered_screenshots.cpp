#include "platform/host/numbered_screenshots.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host/key_script.h"
#include "platform/host/png_writer.h"

namespace host {

namespace {

constexpr int lastNumber = 9999;

std::filesystem::path numberedName(const std::filesystem::path& folder, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "taedquen-%04d.png", number);
    return folder / name;
}

}  // namespace

NumberedScreenshots::NumberedScreenshots(std::filesystem::path folder)
    : folder_(std::move(folder)) {}

std::filesystem::path NumberedScreenshots::save(const pc::DisplayImage& image, std::string& error) {
    for (; next_ <= lastNumber; ++next_) {
        const std::filesystem::path file = numberedName(folder_, next_);
        // Creating the name exclusively claims it, even against another program saving
        // into the same folder at the same moment.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            error = "cannot write " + file.string() + ": " + std::strerror(errno);
            return {};
        }
        ::close(fd);
        ++next_;
        error = writePng(file, image);
        if (!error.empty()) {
            std::error_code ignored;
            std::filesystem::remove(file, ignored);
            return {};
        }
        return file;
    }
    error = "no free name left: " + numberedName(folder_, lastNumber).string() + " exists";
    return {};
}

bool NumberedScreenshots::saveShown(pc::Machine& machine) {
    std::string error;
    machine.display().watch(machine.now());
    const auto file = save(*machine.display().picture(), error);
    if (file.empty()) {
        std::fprintf(stderr, "taedquen: screenshot: %s\n", error.c_str());
        return false;
    }
    const std::string at = whenText(When::time(machine.inputStamp()));
    if (const auto frame = machine.shownFrame()) {
        std::fprintf(stderr, "taedquen: saved %s (f%llu, %s)\n", file.filename().c_str(),
                     static_cast<unsigned long long>(*frame), at.c_str());
    } else {
        std::fprintf(stderr, "taedquen: saved %s (%s)\n", file.filename().c_str(), at.c_str());
    }
    return true;
}

}  // namespace host
