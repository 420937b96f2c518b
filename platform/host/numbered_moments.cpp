/*
 * Saves the moment on display by getting its text, claiming a numbered file and filling it; a
 * failed step leaves its reason in one error string, reported at the end.
 */
#include "platform/host/numbered_moments.h"

#include <cstdio>
#include <fstream>

#include "platform/host/moment_file.h"
#include "platform/host/numbered_files.h"

namespace host {

NumberedMoments::NumberedMoments(std::filesystem::path folder) : folder_(std::move(folder)) {}

bool NumberedMoments::saveShown(const pc::Machine& machine) {
    const pc::Moment moment = machine.moments().shownMoment();
    std::string error = "this run saves no moments";
    const std::string text = text_ ? text_(machine, moment, error) : std::string();
    std::filesystem::path file;
    // The name is claimed only with text in hand, so a refusal uses up no number.
    if (!text.empty()) {
        file = claimNumberedFile(folder_, ".moment", next_, error);
    }
    if (!file.empty()) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes the buffer, so a full disk shows in the test below.
        out.close();
        if (!out) {
            error = "cannot write " + file.string();
            std::error_code ignored;
            std::filesystem::remove(file, ignored);
            file.clear();
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "taedquen: save moment: %s\n", error.c_str());
        return false;
    }
    std::fprintf(stderr, "taedquen: saved %s (%s)\n", file.filename().c_str(),
                 whenText(whenOf(moment)).c_str());
    return true;
}

}  // namespace host
