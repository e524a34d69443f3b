/*
 * Finds out whether the window manager has caught up by toggling the window's skip-pager state and
 * reading _NET_WM_STATE until the change is listed, then toggling it back and waiting again. The
 * constructor sends the first request, repeated calls of answered() move the exchange on without
 * blocking, and the destructor asks for the former state if the exchange was cut short.
 */
#include "tests/support/gui/window_manager_question.h"

#include <gdk/gdkx.h>

#include <algorithm>

namespace testsupport {
namespace {

constexpr const char* kOffPagers = "_NET_WM_STATE_SKIP_PAGER";
constexpr long kRemove = 0, kAdd = 1;
constexpr long kFromAnApplication = 1;

}  // namespace

bool windowManagerLists(GdkWindow* window, const char* state) {
    GdkAtom type;
    gint format, length = 0;
    guchar* data = nullptr;
    const bool found = gdk_property_get(window, gdk_atom_intern_static_string("_NET_WM_STATE"), GDK_NONE, 0,
                                        64, FALSE, &type, &format, &length, &data);
    bool listed = false;
    if (found && type == gdk_atom_intern_static_string("ATOM")) {
        const auto* first = reinterpret_cast<const GdkAtom*>(data);
        // GDK hands over an ATOM property as an array of GdkAtom with its length in bytes, hence
        // the division: 24 bytes of 8-byte atoms are three entries.
        listed = std::count(first, first + length / sizeof(GdkAtom), gdk_atom_intern(state, FALSE)) > 0;
    }
    g_free(data);
    return listed;
}

// The question is the opposite of the present state, so its answer shows as a change in the
// property. keptOffBefore_ must stay declared before awaited_, which is initialised from it.
WindowManagerQuestion::WindowManagerQuestion(GtkWidget* toplevel)
    : toplevel_(GTK_WIDGET(g_object_ref(toplevel))),
      keptOffBefore_(toplevel->window && windowManagerLists(toplevel->window, kOffPagers)),
      awaited_(!keptOffBefore_) {
    ask(awaited_);
}

WindowManagerQuestion::~WindowManagerQuestion() {
    if (answersLeft_ > 0) {
        ask(keptOffBefore_);
    }
    g_object_unref(toplevel_);
}

bool WindowManagerQuestion::answered() {
    if (answersLeft_ == 0 || !toplevel_->window) {
        return true;
    }
    if (windowManagerLists(toplevel_->window, kOffPagers) != awaited_) {
        return false;
    }
    // The count goes from 2 to 1 when the change is listed, which sends the request back, and to 0
    // when the former state is listed again.
    if (--answersLeft_ > 0) {
        awaited_ = keptOffBefore_;
        ask(awaited_);
    }
    return answersLeft_ == 0;
}

// The state change a client asks of the window manager: a message to the root window, which the
// window manager takes in turn with the requests the program made of the window before.
void WindowManagerQuestion::ask(bool keptOff) {
    GdkWindow* window = toplevel_->window;
    if (!window) {
        return;
    }
    GdkDisplay* display = gdk_drawable_get_display(window);
    // Zeroing the event leaves data.l[2], the place for a second state, empty, so one state alone
    // is changed.
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = GDK_WINDOW_XID(window);
    message.xclient.message_type = gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE");
    message.xclient.format = 32;
    message.xclient.data.l[0] = keptOff ? kAdd : kRemove;
    message.xclient.data.l[1] = long(gdk_x11_get_xatom_by_name_for_display(display, kOffPagers));
    message.xclient.data.l[3] = kFromAnApplication;
    GdkWindow* root = gdk_screen_get_root_window(gdk_drawable_get_screen(window));
    XSendEvent(GDK_DISPLAY_XDISPLAY(display), GDK_WINDOW_XID(root), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &message);
    // XSendEvent only queues the message; the flush sends it without waiting for the main loop.
    gdk_display_flush(display);
}

bool answersTakenIn(GtkWidget* toplevel) {
    return GTK_WINDOW(toplevel)->configure_request_count == 0 && !gtk_events_pending();
}

}  // namespace testsupport
