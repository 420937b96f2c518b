// A signal as a message names it: "SIGXFSZ (the file-size limit)", its name and in a few
// words what sends it, for the common ones; others by name and the C library's description.
#pragma once

#include <string>

namespace host {

std::string signalDescription(int signal);

}  // namespace host
