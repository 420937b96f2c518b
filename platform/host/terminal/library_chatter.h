// What a library writes on stderr by itself while it starts (libwayland's "error:
// XDG_RUNTIME_DIR is invalid or not set in the environment." when SDL looks for a display
// and there is none), held in a scratch file instead of reaching the terminal unprefixed, so
// that the launcher says it its way or leaves it out. Only while nothing else of the
// program writes on stderr (one thread, before the run).
#pragma once

#include <string>
#include <vector>

namespace host {

class LibraryChatter {
  public:
    // From here on stderr goes to a scratch file (where none can be made, it stays as it was).
    LibraryChatter();
    ~LibraryChatter();
    LibraryChatter(const LibraryChatter&) = delete;
    LibraryChatter& operator=(const LibraryChatter&) = delete;

    // stderr as it was; the lines written meanwhile.
    std::vector<std::string> release();

  private:
    int savedStderr_ = -1;
    int scratch_ = -1;
};

// Says each line on stderr as the launcher's own: "taedquen: SDL: <line>".
void sayLibraryLines(const std::vector<std::string>& lines, const char* library);

}  // namespace host
