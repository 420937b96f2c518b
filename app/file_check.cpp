#include "app/file_check.h"

#include <filesystem>
#include <functional>
#include <string_view>

#include "driver/start_up_files.h"
#include "platform/host/quoted_input.h"
#include "platform/services.h"

namespace app {

namespace {

// What the demo wrote on the checking machine's console since the last call, on one line.
std::string takeSaid(pc::KeptConsole& console) {
    std::string said;
    for (const char c : console.output) {
        if (c == '\n' || c == '\r') {
            if (!said.empty() && said.back() != ' ') {
                said += ' ';
            }
        } else {
            said += c;
        }
    }
    while (!said.empty() && said.back() == ' ') {
        said.pop_back();
    }
    console.output.clear();
    return said;
}

// A host path as a message shows it: its end when it is longer than pathLength, control
// bytes escaped.
std::string shownPath(const std::filesystem::path& path, std::size_t pathLength) {
    const std::string text = path.string();
    if (text.size() <= pathLength) {
        return host::quotedInput(text, pathLength);
    }
    return "\"..." + host::quotedInput(text.substr(text.size() - pathLength), pathLength).substr(1);
}

// The demo's own words, on a line of their own.
constexpr std::size_t saidLength = 140;
void addSaid(std::vector<std::string>& lines, const std::string& said) {
    if (!said.empty()) {
        lines.push_back("  the demo says: " + host::quotedInput(said, saidLength));
    }
}

class Checker {
  public:
    Checker(const std::vector<host::MappedDrive>& drives, std::size_t pathLength)
        : trial_(drives), pathLength_(pathLength) {}

    // The DOS path and the host file behind it, and what follows from the trouble:
    // 'C:\x ("/host/x") will end ...' for a file that is there, 'C:\x is missing (drive C:
    // is "/host"): the demo will ...' for one that is not; without the host's side when the
    // host files are not named ('C:\x will end ...', 'C:\x is missing: the demo will ...').
    std::string trouble(std::string_view dosPath, std::string_view ifThere,
                        std::string_view ifMissing) {
        std::string line(dosPath);
        const auto file = trial_.machine.files().resolve(dosPath);
        if (pathLength_ == hostFilesUnnamed) {
            return line +
                   (file ? " " + std::string(ifThere) : " is missing: " + std::string(ifMissing));
        }
        if (file) {
            return line + " (" + shownPath(*file, pathLength_) + ") " + std::string(ifThere);
        }
        const char drive = dosPath.size() >= 2 && dosPath[1] == ':' ? dosPath[0] : 'C';
        line += " is missing (drive " + std::string(1, drive) + ": ";
        if (const auto folder = trial_.machine.files().driveFolder(drive)) {
            std::error_code error;
            line += "is " + shownPath(std::filesystem::absolute(*folder, error), pathLength_);
        } else {
            line += "is not mapped";
        }
        return line + "): " + std::string(ifMissing);
    }

    // Runs a reader; gives whether it ended the program, and what it wrote on the way (the
    // readers' host notes come from the run itself, once, at its end).
    bool ends(const std::function<void()>& reader, std::string& said) {
        const bool ended = trial_.run(reader).has_value();
        said = takeSaid(trial_.console);
        return ended;
    }

    bool exists(std::string_view dosPath) {
        std::error_code error;
        const auto file = trial_.machine.files().resolve(dosPath);
        return file && std::filesystem::exists(*file, error);
    }

  private:
    ReaderMachine trial_;
    std::size_t pathLength_;
};

}  // namespace

ReaderMachine::ReaderMachine(const std::vector<host::MappedDrive>& drives) {
    for (const host::MappedDrive& drive : drives) {
        machine.files().mapDrive(drive.letter, drive.folder);
    }
}

std::vector<std::string> checkDemoFiles(const std::vector<host::MappedDrive>& drives,
                                        bool soundCard, std::size_t pathLength) {
    using driver::StartUpFile;
    std::vector<std::string> lines;
    bool graphicsFailed = false;
    Checker check(drives, pathLength);
    driver::useDefaultSettings();
    constexpr std::string_view asks = "the demo will ask \"Continue y/n ?\"";
    for (const StartUpFile file : driver::startUpFiles) {
        if (!driver::startUpReads(file, soundCard)) {
            continue;
        }
        const platform::ShortString path = driver::startUpFilePath(file);
        std::string said;
        if (!check.ends([file] { driver::readStartUpFile(file); }, said)) {
            continue;
        }
        switch (file) {
            case StartUpFile::setup:
                if (check.exists(path.view())) {
                    lines.push_back(
                        check.trouble(path.view(), "will end the demo at its start", ""));
                    addSaid(lines, said);
                    return lines;  // the demo ends there
                }
                lines.push_back(check.trouble(path.view(), "", asks));
                driver::useDefaultSettings();  // as start-up does after "y"
                break;
            case StartUpFile::music:
                lines.push_back("the music " + check.trouble(path.view(),
                                                             "cannot be read: " + std::string(asks),
                                                             asks));
                break;
            case StartUpFile::graphicsDriver:
                lines.push_back(
                    "the graphics driver " +
                    check.trouble(path.view(), "cannot be used: " + std::string(asks), asks));
                addSaid(lines, said);
                graphicsFailed = true;  // and the font is not looked for
                break;
            case StartUpFile::triplexFont:
                if (!graphicsFailed) {
                    constexpr std::string_view builtIn = "the titles will use the built-in font";
                    lines.push_back("the triplex font " +
                                    check.trouble(path.view(),
                                                  "cannot be used: " + std::string(builtIn),
                                                  builtIn));
                    addSaid(lines, said);
                }
                break;
            case StartUpFile::shipModel:
            case StartUpFile::spModel:
                lines.push_back(check.trouble(path.view(),
                                              "will end the demo after its title sequence",
                                              "the demo will end after its title sequence"));
                addSaid(lines, said);
                return lines;  // the demo ends at the first
        }
    }
    return lines;
}

}  // namespace app
