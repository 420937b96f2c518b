// make_models FOLDER: writes the bundled ship.asc and sp.asc into FOLDER.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/models/bundled_models.h"

namespace {

// Closing before the check brings out errors that only show when buffered text is flushed. A
// failed open leaves the stream failed as well, so one test covers both. Binary mode keeps the CR
// LF ends unchanged.
bool writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_models: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_models FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // If ship.asc fails, sp.asc is not attempted.
    const bool written = writeFile(folder / "ship.asc", modelgen::shipFileText()) &&
                         writeFile(folder / "sp.asc", modelgen::spFileText());
    return written ? 0 : 1;
}
