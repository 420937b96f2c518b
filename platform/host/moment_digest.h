// What a saved moment (moment_file.h) holds of the files a run read, and the saving of a
// run's moment: each file the program opened, by its DOS path, with its size and CRC-32 (or
// that there was none), so that a moment opens only where the files are as they were.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/moment_file.h"
#include "platform/pc/dos_files.h"
#include "platform/pc/machine.h"

namespace host {

// The files opened as they are now (their bytes read again), or why one cannot be read.
std::vector<FileDigest> digestOf(const std::vector<pc::OpenedFile>& opened, std::string& error);
// Which of the moment's files the drives give otherwise now, said with its DOS path; "" when
// all are as they were.
std::string differingFile(const SavedMoment& moment, const pc::DosFiles& drives);

// Writes text into a new file, never over one that is there; gives why not, or "".
std::string writeNewFile(const std::filesystem::path& file, const std::string& text);

// The run's moment (one it has reached) as a saved moment: the inputs before it, the speed
// it began at, the card, the files it opened as they are now; nothing and why not (a file
// that cannot be read).
std::optional<SavedMoment> savedMomentOf(const pc::Machine& machine, const pc::Moment& moment,
                                         const pc::SoundCardConfig& card, std::string& why);

}  // namespace host
