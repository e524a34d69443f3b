// Waiting for a window manager's answer instead of for a window to look still. A window manager on a
// busy machine may frame and map a window long before it applies the move or resize asked of it, and
// a window that looks the same twice may only not have been answered yet. It answers what a program
// asks of its windows in turn, so a question put after the rest is answered only once the rest is,
// and the configure events that bring what was asked have come by then. Used by the tests themselves
// and by the places module inside the program they look at.
#pragma once

#include <gtk/gtk.h>

namespace testsupport {

// Whether the window manager lists the state ("_NET_WM_STATE_ABOVE", say) among the window's.
bool windowManagerLists(GdkWindow* window, const char* state);

// A question put to the window manager about a shown toplevel, after everything asked of it so far:
// it keeps the window off pagers, or puts it back on them, which nothing on the screen shows; once
// answered it is asked back, so that the window ends as it was. The question holds the window.
class WindowManagerQuestion {
  public:
    explicit WindowManagerQuestion(GtkWidget* toplevel);
    ~WindowManagerQuestion();
    WindowManagerQuestion(const WindowManagerQuestion&) = delete;
    WindowManagerQuestion& operator=(const WindowManagerQuestion&) = delete;

    // Whether the window manager has answered the question and its asking back (at once for a window
    // gone since); it reads the answer from the window manager each time.
    bool answered();

  private:
    void ask(bool keptOff);

    GtkWidget* toplevel_;
    bool keptOffBefore_;
    bool awaited_;  // the state the window manager has yet to list
    int answersLeft_ = 2;
};

// Whether GTK has taken in the answers to what it asked of the window itself: no new size still
// awaited, and nothing left to handle (the configure events, the layout at the new size).
bool answersTakenIn(GtkWidget* toplevel);

}  // namespace testsupport
