/*
 * Passes console text to stdout, flushing at once even after an empty write; reads give no line.
 */
#include "platform/host/web/web_console.h"

#include <cstdio>

namespace host {

void WebConsole::write(std::string_view text) {
    if (!text.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    std::fflush(stdout);
}

bool WebConsole::readLine(pc::Machine&, std::string& line) {
    line.clear();
    return false;
}

}  // namespace host
