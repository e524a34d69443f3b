// Waiting for a window manager's answer instead of for a window to look still. A window manager on a
// busy machine may frame and map a window long before it applies the move or resize asked of it, and
// a window that looks the same twice may only not have been answered yet. It answers what a program
// asks of its windows in turn, so a question put after the rest is answered only once the rest is,
// and the configure events that bring what was asked have come by then. Used by the tests themselves
// and by the places module inside the program they look at.
#pragma once

#include <gtk/gtk.h>

#include <memory>

namespace testsupport {

// Whether the window manager lists the state ("_NET_WM_STATE_ABOVE", say) among the window's.
bool windowManagerLists(GdkWindow* window, const char* state);

class WindowManagerQuestion;

// The wait for the window manager to answer everything asked of a shown toplevel so far (its map, a
// move, a resize, a state) and for GTK to take the answers in. GTK may ask again as it takes in a size
// it did not ask for (one the window manager passes through on its way), so the wait ends only with a
// question whose answer brought the window no configure event. It holds the window.
class WindowManagerAnswer {
  public:
    explicit WindowManagerAnswer(GtkWidget* toplevel);
    ~WindowManagerAnswer();
    WindowManagerAnswer(const WindowManagerAnswer&) = delete;
    WindowManagerAnswer& operator=(const WindowManagerAnswer&) = delete;

    // Whether it is all answered and taken in; each call, from the main loop, moves the wait on. True
    // at once for a window gone since.
    bool done();

  private:
    GtkWidget* toplevel_;
    gulong configureHandler_;
    int configures_ = 0;  // configure events the window has had since the wait began
    int configuresAtQuestion_ = 0;
    std::unique_ptr<WindowManagerQuestion> question_;
};

}  // namespace testsupport
