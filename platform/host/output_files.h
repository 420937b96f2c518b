// The files a run writes (--audio-out, --record, each --screenshot), checked before the
// run: none may be one of the program's input files (a file on a mapped drive, which the
// program opens or may open) or another output of the run, compared by device and inode
// after resolving links, and each must be writable.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace host {

struct OutputFile {
    std::string option;  // "--audio-out", ...
    std::filesystem::path file;
};

struct MappedDrive {
    char letter = 'C';
    std::filesystem::path folder;
};

// Why the outputs cannot be written as given, or an empty string. Touches nothing.
std::string checkOutputsApart(const std::vector<OutputFile>& outputs,
                              const std::vector<MappedDrive>& drives);

// Why file cannot be written, or an empty string; a file that was not there is not left
// behind, and one that was is left as it was.
std::string checkWritable(const std::filesystem::path& file);

}  // namespace host
