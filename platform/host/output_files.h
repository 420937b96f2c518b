// The files a run writes (--audio-out, --record, --record-keys, each --screenshot), all
// checked alike before anything is created or truncated: each must be a file that can be
// written, or one that can be made in its folder, and no pipe (FIFO), socket or folder,
// whose open could wait for a reader without end or fail; none may be one of the run's
// inputs (a file on a mapped drive, which the program opens or may open; the key file; the
// console font) or another output of the run. Files are compared by device and inode
// after resolving links. A device that takes any write at once (/dev/null) is a file here.
// Standard output named as an output (/dev/stdout, /proc/self/fd/1) is taken as it is, a
// pipe too, and the output has it alone (the launcher then sends the demo's text to
// stderr); any other name for the file that standard output writes is refused, as the text
// and the output would be written over each other.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace host {

struct OutputFile {
    std::string option;  // "--audio-out", ...
    std::filesystem::path file;
    // What the reason says cannot be done to a file that cannot be written ("create").
    const char* verb = "write";
    // What the file's name must end in, in any case (".png"), or nothing. Standard output
    // and a device (/dev/null) have no such name.
    const char* ending = nullptr;
};

// A file the run reads, as the reason names it ("the key file of --keys @k.keys").
struct InputFile {
    std::string what;
    std::filesystem::path file;
};

struct MappedDrive {
    char letter = 'C';
    std::filesystem::path folder;
};

// Why the outputs cannot be written as given, or an empty string. Touches nothing.
std::string checkOutputs(const std::vector<OutputFile>& outputs,
                         const std::vector<MappedDrive>& drives,
                         const std::vector<InputFile>& inputs = {});

// Whether file names the process's standard output (/dev/stdout, /dev/fd/1,
// /proc/self/fd/1, or a link to one of them) while it is open.
bool namesStandardOutput(const std::filesystem::path& file);

// Opens an output to write it from its start (made if it is not there), never waiting: a
// pipe or anything else than a file put there since the check is refused. Standard output
// is written where it stands, as it is (a pipe too). Gives the file,
// or nothing with why not (the file's name and the reason).
std::FILE* openOutput(const std::filesystem::path& file, const char* verb, std::string& whyNot);

}  // namespace host
