// Windows that are gone, as X errors bring them: another program's, whose id the server gave that
// program, and the asker's own, destroyed by the asker itself.
#pragma once

#include <X11/Xlib.h>

namespace qortest {

// A window another program made and destroyed: made on a connection of its own, which destroys it and
// waits until the server has, so a request about it meets the error whenever it comes. That connection
// ends only with this object: once it has closed, the server may give its range of ids to a program that
// connects next, whose first window could take this one's id before the question is asked.
class AnotherProgramsGoneWindow {
  public:
    explicit AnotherProgramsGoneWindow(Display* display) : other_(XOpenDisplay(DisplayString(display))) {
        if (other_) {
            window_ = XCreateSimpleWindow(other_, DefaultRootWindow(other_), 0, 0, 1, 1, 0, 0, 0);
            XDestroyWindow(other_, window_);
            XSync(other_, False);
        }
    }
    ~AnotherProgramsGoneWindow() {
        if (other_) {
            XCloseDisplay(other_);
        }
    }
    AnotherProgramsGoneWindow(const AnotherProgramsGoneWindow&) = delete;
    AnotherProgramsGoneWindow& operator=(const AnotherProgramsGoneWindow&) = delete;

    // None when the display could not be opened a second time.
    Window id() const { return window_; }

  private:
    Display* other_;
    Window window_ = None;
};

// A window made and destroyed on the asker's connection: a request about it is the asker's own fault.
inline Window ownGoneWindow(Display* display) {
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
