// Makes the help's tables anew in the documents of a source tree: the README, docs/*.md and
// the manual page. With --check it changes nothing and names the documents whose tables
// are not what the help's rows make (status 1).
//   make_docs SOURCE_DIR [--check]
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/docs/help_documents.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool check = std::ranges::find(args, "--check") != args.end();
    if (args.size() != (check ? 2U : 1U)) {
        std::fputs("usage: make_docs SOURCE_DIR [--check]\n", stderr);
        return 2;
    }
    const fs::path top = args[0] == "--check" ? args[1] : args[0];
    int status = 0;
    for (const fs::path& file : docs::documentFiles(top)) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in) {
            std::fprintf(stderr, "make_docs: cannot read %s\n", file.c_str());
            return 2;
        }
        std::string error;
        const std::string made =
            docs::withTablesMadeAnew(text.str(), docs::formatOf(file.filename().string()), error);
        if (!error.empty()) {
            std::fprintf(stderr, "make_docs: %s: %s\n", file.c_str(), error.c_str());
            return 2;
        }
        if (made == text.str()) {
            continue;
        }
        if (check) {
            std::fprintf(stderr, "make_docs: %s: its tables are not the help's\n", file.c_str());
            status = 1;
            continue;
        }
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << made;
        if (!out.flush()) {
            std::fprintf(stderr, "make_docs: cannot write %s\n", file.c_str());
            return 2;
        }
        std::printf("made the tables of %s anew\n", file.c_str());
    }
    return status;
}
