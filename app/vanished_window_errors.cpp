#include "app/vanished_window_errors.h"

#include "platform/program_log.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace {

XErrorHandler g_replaced_handler = nullptr;

int logVanishedWindow(Display* display, XErrorEvent* error) {
    if (error->error_code != BadWindow && error->error_code != BadDrawable) {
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
