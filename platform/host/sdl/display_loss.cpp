#include "platform/host/sdl/display_loss.h"

#include <dlfcn.h>

#include "platform/host/abrupt_end.h"

namespace host {

namespace {

struct Display;  // Xlib's, only ever passed on
using IoErrorHandler = int (*)(Display*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);

// Instead of Xlib's "X connection to :0 broken": the outputs are finished, then Xlib
// ends the process.
extern "C" int finishOnLoss(Display*) {
    abruptEnd("the display's loss");
    return 0;
}

}  // namespace

void watchDisplayLoss() {
    // The libX11 that SDL loaded (by name or by linking), never another one.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (x11 == nullptr) {
        return;
    }
    if (const auto setHandler =
            reinterpret_cast<SetIoErrorHandler>(dlsym(x11, "XSetIOErrorHandler"))) {
        setHandler(finishOnLoss);
    }
    // SDL keeps its own reference: the handler stays with the library.
    dlclose(x11);
}

}  // namespace host
