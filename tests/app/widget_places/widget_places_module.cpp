// A GTK module that a test loads into the real program (GTK_MODULES=<this library>), so the test can
// click where a live widget is instead of at remembered pixels. When the file "<answer>.request"
// appears (answer: QOR_WIDGET_PLACES), it waits until the window manager has answered everything the
// program asked of its windows (a dialog's move or resize, a maximise), then writes one line for every
// named widget that is mapped on screen, "window widget x y width height" in root-window pixels, to
// "<answer>", whole (written aside and renamed), and removes the request. The window is the toplevel's
// name, or for an unnamed toplevel (a menu's popup) the first named widget in it.
#include "tests/support/gui/window_manager_answer.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr guint kRequestPollMs = 50;

std::string g_answer;
// The wait for the window manager's answer about each window shown since the request came. Never
// freed: the program's end must not put questions to a display it has left.
using Waits = std::map<GtkWidget*, std::unique_ptr<testsupport::WindowManagerAnswer>>;
Waits* g_waits = new Waits;

struct Walk {
    FILE* out;
    std::string window;
};

bool isNamed(GtkWidget* widget) {
    return std::strcmp(gtk_widget_get_name(widget), G_OBJECT_TYPE_NAME(widget)) != 0;
}

// A widget's allocation is counted in the window its parent draws it in (an entry's own window may lie
// inside its allocation); a toplevel is where its own window is.
void writePlace(GtkWidget* widget, const Walk& walk) {
    const bool toplevel = GTK_WIDGET_TOPLEVEL(widget);
    GdkWindow* frame = toplevel ? widget->window : gtk_widget_get_parent_window(widget);
    gint x = 0, y = 0;
    gdk_window_get_origin(frame, &x, &y);
    if (!toplevel) {
        x += widget->allocation.x;
        y += widget->allocation.y;
    }
    std::fprintf(walk.out, "%s %s %d %d %d %d\n", walk.window.c_str(), gtk_widget_get_name(widget), x, y,
                 widget->allocation.width, widget->allocation.height);
}

void visit(GtkWidget* widget, gpointer data) {
    Walk& walk = *static_cast<Walk*>(data);
    if (!GTK_WIDGET_MAPPED(widget)) {
        return;
    }
    Walk inner = walk;
    if (isNamed(widget)) {
        if (inner.window.empty()) {
            inner.window = gtk_widget_get_name(widget);
        }
        writePlace(widget, inner);
    }
    if (GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(GTK_CONTAINER(widget), visit, &inner);
    }
}

// Whether the window manager has answered about every shown window it manages (a popup's place is the
// program's own) and the program has taken the answers in. A window shown since the request is waited
// for from now; one hidden since is no longer waited for.
bool windowManagerAnswered() {
    Waits waited;
    bool answered = true;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item; item = item->next) {
        GtkWidget* toplevel = GTK_WIDGET(item->data);
        if (gtk_window_get_window_type(GTK_WINDOW(toplevel)) != GTK_WINDOW_TOPLEVEL ||
            !GTK_WIDGET_MAPPED(toplevel)) {
            continue;
        }
        const auto before = g_waits->find(toplevel);
        std::unique_ptr<testsupport::WindowManagerAnswer>& answer = waited[toplevel];
        answer = before != g_waits->end() ? std::move(before->second)
                                          : std::make_unique<testsupport::WindowManagerAnswer>(toplevel);
        answered = answer->done() && answered;
    }
    g_list_free(toplevels);
    g_waits->swap(waited);
    return answered;
}

gboolean answerRequest(gpointer) {
    const std::string request = g_answer + ".request";
    if (!g_file_test(request.c_str(), G_FILE_TEST_EXISTS) || !windowManagerAnswered()) {
        return TRUE;
    }
    g_waits->clear();
    const std::string written = g_answer + ".part";
    if (FILE* out = std::fopen(written.c_str(), "w")) {
        GList* toplevels = gtk_window_list_toplevels();
        for (GList* item = toplevels; item; item = item->next) {
            Walk walk{out, ""};
            visit(GTK_WIDGET(item->data), &walk);
        }
        g_list_free(toplevels);
        std::fclose(out);
        std::rename(written.c_str(), g_answer.c_str());
    }
    std::remove(request.c_str());
    return TRUE;
}

}  // namespace

extern "C" G_MODULE_EXPORT void gtk_module_init(gint*, gchar***) {
    const char* answer = g_getenv("QOR_WIDGET_PLACES");
    if (answer && *answer) {
        g_answer = answer;
        // Below everything else the program does: what it asks of its windows (a new size from an idle)
        // is asked before the window manager is asked about them, and its answers are taken in first.
        g_timeout_add_full(G_PRIORITY_LOW, kRequestPollMs, answerRequest, nullptr, nullptr);
    }
}
