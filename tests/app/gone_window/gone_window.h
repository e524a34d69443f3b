// A window that is gone: made and destroyed at once, so a request on its id meets the error a request
// on another program's window meets when that program has just ended.
#pragma once

#include <X11/Xlib.h>

namespace qortest {

inline Window goneWindow(Display* display) {
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, window);
    return window;
}

// Where the pointer is in the window, as GTK's walk down the window tree to the pointer asks.
inline void queryPointer(Display* display, Window window) {
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask);
}

}  // namespace qortest
