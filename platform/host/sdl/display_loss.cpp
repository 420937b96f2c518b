#include "platform/host/sdl/display_loss.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include "platform/host/abrupt_end.h"

namespace host {

namespace {

using IoErrorHandler = int (*)(Display*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);

Display* watchedDisplay = nullptr;
Window watchedWindow = 0;
bool destroyed = false;
ErrorHandler handlerBefore = nullptr;

// Instead of Xlib's "X connection to :0 broken": the outputs are finished, then Xlib
// ends the process.
extern "C" int finishOnLoss(Display*) {
    abruptEnd("the display's loss");
    return 0;
}

extern "C" int passOverTheWindowsErrors(Display* display, XErrorEvent* error) {
    if (watchedWindow != 0 && error->resourceid == watchedWindow) {
        destroyed = true;
        return 0;
    }
    // Xlib's default, or SDL's on the way to it, ends the process.
    abruptEnd("an X error");
    return handlerBefore != nullptr ? handlerBefore(display, error) : 0;
}

// A function of the libX11 that SDL loaded (by name or by linking), never of another one;
// SDL keeps its own reference, so the function and a handler set through it stay.
template <typename Function>
Function x11Function(const char* name) {
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (x11 == nullptr) {
        return nullptr;
    }
    const auto function = reinterpret_cast<Function>(dlsym(x11, name));
    dlclose(x11);
    return function;
}

}  // namespace

void watchDisplayLoss() {
    if (const auto setHandler = x11Function<SetIoErrorHandler>("XSetIOErrorHandler")) {
        setHandler(finishOnLoss);
    }
}

void watchWindowDestruction(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    const auto setHandler = x11Function<SetErrorHandler>("XSetErrorHandler");
    if (setHandler == nullptr) {
        return;
    }
    watchedDisplay = info.info.x11.display;
    watchedWindow = info.info.x11.window;
    destroyed = false;
    if (const ErrorHandler before = setHandler(passOverTheWindowsErrors);
        before != passOverTheWindowsErrors) {
        handlerBefore = before;
    }
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool isWindowDestruction(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11) {
        return false;
    }
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type != DestroyNotify || watchedWindow == 0 || x.xdestroywindow.window != watchedWindow) {
        return false;
    }
    destroyed = true;
    return true;
}

bool windowDestroyed() {
    return destroyed;
}

void letGoOfDestroyedWindow() {
    using PutBackEvent = int (*)(Display*, XEvent*);
    if (!destroyed || watchedDisplay == nullptr) {
        return;
    }
    // The server's UnmapNotify, which tells SDL that the window no longer shows, came
    // before the error or the DestroyNotify that told of its end: SDL takes it now.
    SDL_PumpEvents();
    // Should SDL still count the window as shown, its hiding would wait for an UnmapNotify
    // that has come and gone, without end: one more is put at the head of the queue.
    if (const auto putBack = x11Function<PutBackEvent>("XPutBackEvent")) {
        XEvent unmap{};
        unmap.xunmap.type = UnmapNotify;
        unmap.xunmap.display = watchedDisplay;
        unmap.xunmap.event = watchedWindow;
        unmap.xunmap.window = watchedWindow;
        putBack(watchedDisplay, &unmap);
    }
}

void settleWindowErrors() {
    using Sync = int (*)(Display*, int);
    if (!destroyed || watchedDisplay == nullptr) {
        return;
    }
    if (const auto sync = x11Function<Sync>("XSync")) {
        sync(watchedDisplay, 0);
    }
}

}  // namespace host
