/*
 * Writes display pictures as numbered PNG files and says on stderr which moment was saved.
 * saveShown takes the machine's picture and hands it to save, which claims a name and fills it;
 * the number moves on with each claim, even when the write then fails.
 */
#include "platform/host/numbered_screenshots.h"

#include <cstdio>

#include "platform/host/key_script.h"
#include "platform/host/moment_file.h"
#include "platform/host/numbered_files.h"
#include "platform/host/png_writer.h"

namespace host {

NumberedScreenshots::NumberedScreenshots(std::filesystem::path folder)
    : folder_(std::move(folder)) {}

std::filesystem::path NumberedScreenshots::save(const pc::DisplayImage& image, std::string& error) {
    const std::filesystem::path file = claimNumberedFile(folder_, ".png", next_, error);
    if (file.empty()) {
        return {};
    }
    error = writePng(file, image);
    // The claimed file is empty or half written here, so it is removed to leave no broken picture
    // behind; error keeps the reason from writePng.
    if (!error.empty()) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        return {};
    }
    return file;
}

bool NumberedScreenshots::saveShown(pc::Machine& machine) {
    std::string error;
    machine.display().watch(machine.now());
    const auto file = save(*machine.display().picture(), error);
    if (file.empty()) {
        std::fprintf(stderr, "taedquen: screenshot: %s\n", error.c_str());
        return false;
    }
    if (machine.moments().rewinding()) {
        // A rewind's picture, of the moment it shows.
        std::fprintf(stderr, "taedquen: saved %s (%s, in a rewind)\n", file.filename().c_str(),
                     whenText(whenOf(machine.moments().shownMoment())).c_str());
        return true;
    }
    const std::string at = whenText(When::time(machine.inputStamp()));
    // Without a shown frame only the machine time can name the picture.
    if (const auto frame = machine.shownFrame()) {
        std::fprintf(stderr, "taedquen: saved %s (f%llu, %s)\n", file.filename().c_str(),
                     static_cast<unsigned long long>(*frame), at.c_str());
    } else {
        std::fprintf(stderr, "taedquen: saved %s (%s)\n", file.filename().c_str(), at.c_str());
    }
    return true;
}

}  // namespace host
