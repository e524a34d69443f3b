#include "app/message_window.h"

#include "app/gtk_iterations.h"
#include "app/widget_lookup.h"
#include "app/window_placement.h"
#include "app/work_area_view.h"
#include "dialogs/dialog_registry.h"
#include "dialogs/prompt_windows.h"
#include "platform/program_log.h"

#include <gtk/gtk.h>

#include <unistd.h>
#include <cstdio>
#include <initializer_list>

std::string g_remembered_message;
bool g_emergency_message_shown = false;

namespace {

int g_messages_without_wait = 0;  // MessagesWithoutWait alive
bool g_closed_by_operator = false;
bool g_program_hides = false;  // the window goes by the program's hand: no close of the operator's

// Whatever hid the window: the builder connects its close box and its button to hiding it.
void noteClose(GtkWidget*, gpointer) {
    if (!g_program_hides) {
        g_closed_by_operator = true;
    }
}

void createMessageWindow() {
    g_message_dialog = create_message_dialog();
    g_signal_connect(g_message_dialog, "hide", G_CALLBACK(noteClose), nullptr);
}

struct MessageWidgets {
    GtkWidget* label;
    GtkWidget* stop_pixmap;
    GtkWidget* info_pixmap;
    GtkWidget* ok_button;

    bool complete() const { return label && stop_pixmap && info_pixmap; }
};

MessageWidgets lookupMessageWidgets() {
    return {lookup_widget(g_message_dialog, "info_label"), lookup_widget(g_message_dialog, "stop_pixmap"),
            lookup_widget(g_message_dialog, "info_pixmap"),
            lookup_widget(g_message_dialog, "message_ok_button")};
}

// The message window with its widgets; one that lost them is built anew.
MessageWidgets messageWindow() {
    if (!g_message_dialog) {
        createMessageWindow();
    }
    MessageWidgets widgets = lookupMessageWidgets();
    if (!widgets.complete()) {
        g_program_hides = true;
        gtk_widget_destroy(g_message_dialog);
        g_program_hides = false;
        createMessageWindow();
        widgets = lookupMessageWidgets();
    }
    return widgets;
}

void setShown(GtkWidget* widget, bool shown) {
    if (widget) {
        shown ? gtk_widget_show(widget) : gtk_widget_hide(widget);
    }
}

void raiseMessageWindow() {
    if (g_message_dialog->window) {
        gdk_window_raise(g_message_dialog->window);
    }
}

// The operator could not see a message behind these.
void hideMappedControlDialogs() {
    for (GtkWidget* dialog : {g_manual_controls_dialog, g_jog_dialog}) {
        if (dialog && GTK_WIDGET_MAPPED(dialog)) {
            gtk_widget_hide(dialog);
        }
    }
}

// A button the operator can answer with Enter too: hiding took its focus, so showing gives it back.
void showOkButton(GtkWidget* button, bool shown) {
    setShown(button, shown);
    if (button && shown) {
        gtk_widget_grab_focus(button);
    }
}

void showMessageWindow(const char* text, bool info, bool wait, bool okShown) {
    MessageWidgets widgets = messageWindow();
    g_closed_by_operator = false;
    if (widgets.label) {
        gtk_label_set_text(GTK_LABEL(widgets.label), text ? text : "");
    } else {
        std::fputs("Cannot find info label !\n", g_log_file);
    }
    setShown(widgets.info_pixmap, info);
    setShown(widgets.stop_pixmap, !info);
    gtk_window_set_keep_above(GTK_WINDOW(g_message_dialog), TRUE);
    gtk_widget_show(g_message_dialog);
    presentNearWindow(g_message_dialog, g_main_window);
    raiseMessageWindow();
    hideMappedControlDialogs();
    showOkButton(widgets.ok_button, okShown);
    if (wait && g_messages_without_wait > 0) {
        runPendingIterations(5);
    } else if (wait) {
        while (GTK_WIDGET_VISIBLE(g_message_dialog)) {
            gtk_main_iteration_do(TRUE);
        }
    } else {
        runPendingIterations(5);
        usleep(1000);
    }
    runPendingIterations(5);
    raiseMessageWindow();
}

}  // namespace

void showMessage(const char* text, bool info, bool wait, bool remember) {
    if (remember && !wait) {
        g_remembered_message = text ? text : "";
    }
    // A notice that does not wait has no button: what it tells ends by itself (a "please wait").
    showMessageWindow(text, info, wait, wait || !info);
}

void showNotice(const char* text) {
    showMessageWindow(text, true, false, true);
}

void hideMessage() {
    if (g_message_dialog) {
        g_program_hides = true;
        gtk_widget_hide(g_message_dialog);
        g_program_hides = false;
    }
    g_emergency_message_shown = false;
    g_remembered_message.clear();
    runPendingIterations(5);
}

void hideMessageShowing(const std::string& text) {
    if (!g_message_dialog || !GTK_WIDGET_VISIBLE(g_message_dialog)) {
        return;
    }
    GtkWidget* label = lookup_widget(g_message_dialog, "info_label");
    if (label && text == gtk_label_get_text(GTK_LABEL(label))) {
        hideMessage();
    }
}

bool messageClosedByOperator() {
    return g_closed_by_operator;
}

MessagesWithoutWait::MessagesWithoutWait() {
    ++g_messages_without_wait;
}

MessagesWithoutWait::~MessagesWithoutWait() {
    --g_messages_without_wait;
}
