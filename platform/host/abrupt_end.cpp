/*
 * Runs one registered function when the program ends abnormally, whether abruptEnd is called
 * directly or through the terminate handler that the first setAbruptEnd installs. Later
 * registrations replace the function but not the handler.
 */
#include "platform/host/abrupt_end.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace host {

namespace {

std::function<void(const char* why)> finishOutputs;
bool ending = false;

[[noreturn]] void onTerminate() {
    const char* why = "an error that nothing caught";
    try {
        if (std::exception_ptr error = std::current_exception()) {
            std::rethrow_exception(error);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "taedquen: %s\n", error.what());
    } catch (...) {
    }
    abruptEnd(why);
    std::abort();
}

}  // namespace

void setAbruptEnd(std::function<void(const char* why)> finish) {
    finishOutputs = std::move(finish);
    static const bool installed = [] {
        std::set_terminate(onTerminate);
        return true;
    }();
    (void)installed;
}

void abruptEnd(const char* why) {
    if (ending || !finishOutputs) {
        return;
    }
    // Set before the call, so that a failure inside finishOutputs that leads back here returns at
    // once.
    ending = true;
    std::fprintf(stderr, "taedquen: ended by %s: finishing the outputs\n", why);
    finishOutputs(why);
}

}  // namespace host
