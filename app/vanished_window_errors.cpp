#include "app/vanished_window_errors.h"

#include "platform/program_log.h"

#include <X11/Xlibint.h>

#include <cstdio>

namespace {

XErrorHandler g_replaced_handler = nullptr;

// The server hands every connection its own range of resource ids: the bits outside the connection's
// mask are its base, so an id with that base was made on this connection. Xlib keeps both from the
// connection's set-up; no request is made.
bool madeHere(Display* display, XID resource) {
    return (resource & ~display->resource_mask) == display->resource_base;
}

int logVanishedWindow(Display* display, XErrorEvent* error) {
    const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (!gone || madeHere(display, error->resourceid)) {
        return g_replaced_handler(display, error);
    }
    char text[80];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(g_log_file, "ERROR - X error %s, request %d.%d on 0x%lx: the window is gone, going on\n",
                 text, error->request_code, error->minor_code, error->resourceid);
    return 0;
}

}  // namespace

void logVanishedWindowErrors() {
    const XErrorHandler replaced = XSetErrorHandler(logVanishedWindow);
    if (replaced != logVanishedWindow) {
        g_replaced_handler = replaced;
    }
}
