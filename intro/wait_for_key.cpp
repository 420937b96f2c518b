#include "intro/title_sequence.h"
#include "platform/services.h"

namespace intro {

void waitForKey() {
    while (!platform::consoleKeyPressed()) {
    }
    // An extended key reads as character 0, then its scan code: take both.
    if (platform::consoleReadKey() == '\0') {
        platform::consoleReadKey();
    }
}

}  // namespace intro
