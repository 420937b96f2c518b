// The files a visitor gives the web page, placed on the page's drives where the demo will
// read them: by the setup file on the drives as they are now (start-up's own reader, on a
// machine of its own; the demo's defaults when it is missing or cannot be read), so that a
// visitor's setup file decides where their models and music go. What a file replaced can
// be put back, so that a file the demo would refuse is not left in its place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/page/user_files.h"
#include "platform/host/output_files.h"

namespace app {

class PageFiles {
  public:
    explicit PageFiles(std::vector<host::MappedDrive> drives) : drives_(std::move(drives)) {}

    // The DOS path where the demo reads a file of this kind.
    std::string placeOf(UserFileKind kind) const;
    // The music's rate by the setup file, samples per second.
    uint16_t musicRateHz() const;
    // Where the demo starts reading the music's samples in its file.
    static uint32_t musicDataOffset();
    // Writes bytes where the demo reads a file of this kind (its folders made as needed),
    // keeping what was there for takeBack; gives the DOS path, or nothing and why not.
    std::optional<std::string> place(UserFileKind kind, std::span<const uint8_t> bytes,
                                     std::string& whyNot);
    // Puts back what was at dosPath before the first place there (no file, if none was).
    void takeBack(const std::string& dosPath);
    void takeBackAll();
    // What the demo will stumble on with the files as they are now, in the launcher's words
    // for a visitor (the DOS paths, not the page's own folders behind them).
    std::vector<std::string> troubles(bool soundCard) const;
    // The host's notes that the demo's reader of a file of this kind gives as it reads it
    // (a text file with lines that end in LF alone, ...).
    std::vector<std::string> readerNotes(UserFileKind kind) const;

    // What the demo will make of the file placed for a kind, with the files as they are now.
    struct Verdict {
        // Its own trouble would end the demo or stop it at a prompt (the music's never: the
        // demo goes on without it), so it is better taken back.
        bool refused = false;
        // Why, or what the visitor should know before the start: a setup file also answers
        // for the files it names that the demo will stumble on (its music missing ...).
        std::vector<std::string> lines;
    };
    Verdict verdict(UserFileKind kind) const;

  private:
    std::optional<std::filesystem::path> hostFileOf(const std::string& dosPath) const;

    std::vector<host::MappedDrive> drives_;
    // The DOS paths placed over, with their host file and what it held (nothing: no file).
    struct Kept {
        std::filesystem::path hostFile;
        std::optional<std::string> bytes;
    };
    std::map<std::string, Kept> kept_;
};

}  // namespace app
