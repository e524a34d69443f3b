#include "tests/support/gui/window_manager_answer.h"

#include <gdk/gdkx.h>

#include <algorithm>

namespace testsupport {
namespace {

constexpr const char* kOffPagers = "_NET_WM_STATE_SKIP_PAGER";
constexpr long kRemove = 0, kAdd = 1;
constexpr long kFromAnApplication = 1;

gboolean countConfigure(GtkWidget*, GdkEvent*, gpointer configures) {
    ++*static_cast<int*>(configures);
    return FALSE;
}

// The state change a client asks of the window manager: a message to the root window, which the
// window manager takes in turn with the requests the program made of the window before.
void askKeptOffPagers(GdkWindow* window, bool keptOff) {
    GdkDisplay* display = gdk_drawable_get_display(window);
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
    gdk_display_flush(display);
}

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
        listed = std::count(first, first + length / sizeof(GdkAtom), gdk_atom_intern(state, FALSE)) > 0;
    }
    g_free(data);
    return listed;
}

// A question put to the window manager about a shown toplevel: it keeps the window off pagers, or puts
// it back on them, which nothing on the screen shows; once answered it is asked back, so that the
// window ends as it was.
class WindowManagerQuestion {
  public:
    explicit WindowManagerQuestion(GtkWidget* toplevel)
        : toplevel_(toplevel),
          keptOffBefore_(windowManagerLists(toplevel->window, kOffPagers)),
          awaited_(!keptOffBefore_) {
        askKeptOffPagers(toplevel->window, awaited_);
    }
    ~WindowManagerQuestion() {
        if (answersLeft_ > 0 && toplevel_->window) {
            askKeptOffPagers(toplevel_->window, keptOffBefore_);
        }
    }
    WindowManagerQuestion(const WindowManagerQuestion&) = delete;
    WindowManagerQuestion& operator=(const WindowManagerQuestion&) = delete;

    // Whether the window manager has answered the question and its asking back; it reads its answer
    // from the window manager each time.
    bool answered() {
        if (answersLeft_ == 0 || !toplevel_->window) {
            return true;
        }
        if (windowManagerLists(toplevel_->window, kOffPagers) != awaited_) {
            return false;
        }
        if (--answersLeft_ > 0) {
            awaited_ = keptOffBefore_;
            askKeptOffPagers(toplevel_->window, awaited_);
        }
        return answersLeft_ == 0;
    }

  private:
    GtkWidget* toplevel_;
    bool keptOffBefore_;
    bool awaited_;  // the state the window manager has yet to list
    int answersLeft_ = 2;
};

WindowManagerAnswer::WindowManagerAnswer(GtkWidget* toplevel)
    : toplevel_(GTK_WIDGET(g_object_ref(toplevel))),
      configureHandler_(
          g_signal_connect(toplevel, "configure-event", G_CALLBACK(countConfigure), &configures_)) {}

WindowManagerAnswer::~WindowManagerAnswer() {
    question_.reset();
    g_signal_handler_disconnect(toplevel_, configureHandler_);
    g_object_unref(toplevel_);
}

bool WindowManagerAnswer::done() {
    if (!toplevel_->window) {
        return true;
    }
    // GTK asks for a window's new size from an idle: the question comes after it.
    if (!question_) {
        if (!gtk_events_pending()) {
            configuresAtQuestion_ = configures_;
            question_ = std::make_unique<WindowManagerQuestion>(toplevel_);
        }
        return false;
    }
    if (!question_->answered() || gtk_events_pending()) {
        return false;
    }
    if (configures_ == configuresAtQuestion_) {
        return true;
    }
    question_.reset();
    return false;
}

}  // namespace testsupport
