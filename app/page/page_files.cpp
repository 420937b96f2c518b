/*
 * Places a visitor's files where the demo will look for them and judges beforehand what the demo
 * will make of them. Questions about paths, rates or notes first read the setup file anew on a
 * trial machine, so a setup file placed earlier changes the answers that follow. place saves what
 * a path held in kept_ before overwriting it, and takeBack restores it from there. verdict sorts
 * the launcher's troubles by the DOS paths they mention, with kept_ telling it which belong to the
 * other placed files.
 */
#include "app/page/page_files.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string_view>

#include "app/file_check.h"
#include "driver/start_up_files.h"

namespace app {

namespace {

driver::StartUpFile startUpFileOf(UserFileKind kind) {
    switch (kind) {
        case UserFileKind::setup:
            return driver::StartUpFile::setup;
        case UserFileKind::shipModel:
            return driver::StartUpFile::shipModel;
        case UserFileKind::spModel:
            return driver::StartUpFile::spModel;
        // Leaves the switch for the return after it, which also gives a value outside the enum an
        // answer.
        case UserFileKind::music:
            break;
    }
    return driver::StartUpFile::music;
}

// Reads the setup file from the drives as start-up does, then calls use(trial) with
// start-up's settings (the setup file's, or the defaults) in force.
template <typename Use>
auto onMachineWithSettings(const std::vector<host::MappedDrive>& drives, Use use) {
    ReaderMachine trial(drives);
    driver::useDefaultSettings();
    // A true result from run means the reading failed, perhaps halfway, so the defaults are set
    // again over whatever it had changed by then.
    if (trial.run([] { driver::readStartUpFile(driver::StartUpFile::setup); })) {
        driver::useDefaultSettings();
    }
    // use must run while trial still lives. Its result is returned by value, so it must not point
    // into the machine.
    return use(trial);
}

template <typename Use>
auto withSettingsOn(const std::vector<host::MappedDrive>& drives, Use use) {
    return onMachineWithSettings(drives, [&](ReaderMachine&) { return use(); });
}

// A plain char may be negative for bytes above 127, which std::tolower does not accept, hence the
// casts.
bool sameLetter(char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
}

// Giving both ends makes strings of different lengths unequal instead of reading past the shorter
// one.
bool sameLetters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameLetter);
}

// Whether text names a DOS path, in any case, as DOS names match.
bool containsLetters(std::string_view text, std::string_view dosPath) {
    return std::search(text.begin(), text.end(), dosPath.begin(), dosPath.end(), sameLetter) !=
           text.end();
}

}  // namespace

std::string PageFiles::placeOf(UserFileKind kind) const {
    return withSettingsOn(drives_, [kind] {
        // Copied into a string here, before the trial machine is gone.
        return std::string(driver::startUpFilePath(startUpFileOf(kind)).view());
    });
}

uint16_t PageFiles::musicRateHz() const {
    return withSettingsOn(drives_, [] { return driver::startUpMusicRateHz(); });
}

// A DOS path's host file on the drives: each existing name matched without regard to case
// as the machine does, the others as written; never above the drive's folder.
uint32_t PageFiles::musicDataOffset() {
    return driver::startUpMusicDataOffset();
}

std::optional<std::filesystem::path> PageFiles::hostFileOf(const std::string& dosPath) const {
    // Only a full path such as C:\MUSIC\A.WAV passes; the size test comes first so that the two
    // indexes are in range.
    if (dosPath.size() < 3 || dosPath[1] != ':' || dosPath[2] != '\\') {
        return std::nullopt;
    }
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(dosPath[0])));
    const auto drive = std::find_if(drives_.begin(), drives_.end(),
                                    [&](const host::MappedDrive& d) { return d.letter == letter; });
    if (drive == drives_.end()) {
        return std::nullopt;
    }
    std::filesystem::path file = drive->folder;
    std::string_view rest = std::string_view(dosPath).substr(3);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('\\');
        const std::string_view name = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        // Dot names would step out of the folder or stay in it, and a slash would be a second
        // separator on the host, so the whole path is refused.
        if (name.empty() || name == "." || name == ".." || name.find('/') != name.npos) {
            return std::nullopt;
        }
        std::filesystem::path next = file / std::string(name);
        std::error_code error;
        // A folder that does not exist sets error and yields no entries, so next keeps the name as
        // written and place can create it later.
        for (const auto& entry : std::filesystem::directory_iterator(file, error)) {
            if (sameLetters(entry.path().filename().string(), name)) {
                next = entry.path();
                break;
            }
        }
        file = next;
    }
    return file;
}

std::optional<std::string> PageFiles::place(UserFileKind kind, std::span<const uint8_t> bytes,
                                            std::string& whyNot) {
    const std::string dosPath = placeOf(kind);
    const auto file = hostFileOf(dosPath);
    if (!file) {
        whyNot = "the demo reads it from " + dosPath + ", which is not on the page's drives";
        return std::nullopt;
    }
    // Only the first place at a path saves its contents. A second one would otherwise save the
    // visitor's own earlier file as if it had been there from the start.
    if (!kept_.contains(dosPath)) {
        // bytes stays empty when the file cannot be opened, which takeBack reads as "no file was
        // here"; an existing file of no length gives an empty string instead.
        Kept kept{*file, std::nullopt};
        if (std::ifstream in(*file, std::ios::binary); in) {
            kept.bytes = std::string(std::istreambuf_iterator<char>(in), {});
        }
        kept_.emplace(dosPath, std::move(kept));
    }
    // The error is not looked at here: without its folder the file does not open, and the test of
    // out below reports that.
    std::error_code error;
    std::filesystem::create_directories(file->parent_path(), error);
    std::ofstream out(*file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // The entry in kept_ stays after a failed write, so takeBack can still restore a file that the
    // opening has already cut to nothing.
    if (!out.good()) {
        whyNot = "cannot write " + dosPath;
        return std::nullopt;
    }
    return dosPath;
}

void PageFiles::takeBack(const std::string& dosPath) {
    const auto kept = kept_.find(dosPath);
    if (kept == kept_.end()) {
        return;
    }
    std::error_code error;
    if (kept->second.bytes) {
        std::ofstream out(kept->second.hostFile, std::ios::binary | std::ios::trunc);
        out << *kept->second.bytes;
    } else {
        std::filesystem::remove(kept->second.hostFile, error);
    }
    // dosPath may be a reference to this entry's own key, as it is from takeBackAll, so it must
    // not be used after the erase.
    kept_.erase(kept);
}

void PageFiles::takeBackAll() {
    // Ends because takeBack erases the entry it is given, and begin() gives a path that is there.
    while (!kept_.empty()) {
        takeBack(kept_.begin()->first);
    }
}

std::vector<std::string> PageFiles::troubles(bool soundCard) const {
    return checkDemoFiles(drives_, soundCard, hostFilesUnnamed);
}

PageFiles::Verdict PageFiles::verdict(UserFileKind kind) const {
    // The troubles, each with the lines under it ("  the demo says: ...").
    std::vector<std::vector<std::string>> groups;
    for (const std::string& line : troubles(true)) {
        // An indented line joins the trouble above it, without its indent, so each group's front
        // is the trouble itself; names and the loop below search only that front.
        if (line.starts_with(' ') && !groups.empty()) {
            groups.back().push_back(line.substr(line.find_first_not_of(' ')));
        } else {
            groups.push_back({line});
        }
    }
    const auto names = [&groups](const std::string& dosPath) {
        return std::find_if(groups.begin(), groups.end(), [&](const auto& group) {
            return containsLetters(group.front(), dosPath);
        });
    };
    const std::string placed = placeOf(kind);
    Verdict verdict;
    if (const auto own = names(placed); own != groups.end()) {
        // A trouble of the music's own is told but never refused, and it gets no reader's notes.
        verdict.refused = kind != UserFileKind::music;
        verdict.lines = *own;
        if (verdict.refused) {
            const std::vector<std::string> notes = readerNotes(kind);
            verdict.lines.insert(verdict.lines.end(), notes.begin(), notes.end());
        }
        return verdict;
    }
    if (kind != UserFileKind::setup) {
        return verdict;
    }
    // The rest is the setup file's doing, but for the troubles of the visitor's other files.
    for (const auto& group : groups) {
        // With a setup file and a model both placed, a trouble that names the model's path is left
        // out here, as the model's own verdict tells it. One about a path the visitor has not
        // placed, such as missing music, is kept.
        const bool others = std::any_of(kept_.begin(), kept_.end(), [&](const auto& entry) {
            return entry.first != placed && containsLetters(group.front(), entry.first);
        });
        if (!others) {
            verdict.lines.insert(verdict.lines.end(), group.begin(), group.end());
        }
    }
    return verdict;
}

std::vector<std::string> PageFiles::readerNotes(UserFileKind kind) const {
    return onMachineWithSettings(drives_, [kind](ReaderMachine& trial) {
        // The setup file was read already, with its notes.
        if (kind != UserFileKind::setup) {
            // The setup file's settings are in force by now, so this reads from the path they
            // give, and its notes join those of the setup file in hostNotes.
            trial.run([kind] { driver::readStartUpFile(startUpFileOf(kind)); });
        }
        return trial.machine.hostNotes();
    });
}

}  // namespace app
