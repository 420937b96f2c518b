/*
 * Feeds a machine's console from a queue of lines and turns a ProgramTermination thrown by the
 * body into its status; other exceptions pass through to the caller.
 */
#include "platform/pc/trial_machine.h"

namespace pc {

Console::Input KeptConsole::takeLine(std::string& line) {
    if (input.empty()) {
        return Input::ended;
    }
    line = input.front();
    input.pop_front();
    return Input::line;
}

TrialMachine::TrialMachine(MachineConfig config) : machine(config), scope_(machine) {
    machine.setConsole(&console);
}

std::optional<int> TrialMachine::run(const std::function<void()>& body) {
    try {
        body();
    } catch (const ProgramTermination& end) {
        return end.status;
    }
    return std::nullopt;
}

}  // namespace pc
