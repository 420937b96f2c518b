// The program's text console in the page: what it writes goes to the browser's console
// log; there is no terminal to type into, so a line read finds the end of input.
#pragma once

#include "platform/pc/machine.h"

namespace host {

class WebConsole : public pc::Console {
  public:
    void clear() override {}
    void write(std::string_view text) override;
    bool readLine(pc::Machine& machine, std::string& line) override;
};

}  // namespace host
