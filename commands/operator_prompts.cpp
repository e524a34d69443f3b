/*
 * Shows one of three kept windows and runs the GTK loop inside the call until that window is
 * hidden, so the caller gets the answer as a plain return value. The button handlers run within
 * that loop: they record the answer first, in g_question_answer or in the value window's "status"
 * data, and then hide the window, which ends the loop. For the value window 1 means a prompt is
 * waiting and 0 that OK was pressed; for the password window 0 means no answer. This state belongs
 * to the windows, so a prompt opened from inside the loop shares it.
 */
#include "commands/operator_prompts.h"

#include "app/widget_lookup.h"
#include "app/window_placement.h"
#include "app/work_area_view.h"
#include "dialogs/admin_password_dialog.h"
#include "dialogs/dialog_registry.h"
#include "dialogs/prompt_windows.h"
#include "platform/program_log.h"

#include <libintl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int g_question_answer = 2;

namespace {

// A prompt window without its widgets is a build fault the program cannot go on from.
[[noreturn]] void promptWindowBroken(const char* logLine, int exitStatus) {
    std::fputs(logLine, g_log_file);
    std::fflush(g_log_file);
    std::exit(exitStatus);
}

// The "status" object data of the value and password windows.
long promptStatus(GtkWidget* window) {
    // The number is kept in the pointer itself, so nothing is allocated or freed. A window that
    // was never given a status reads as 0.
    return long(reinterpret_cast<intptr_t>(g_object_get_data(G_OBJECT(window), "status")));
}

void setPromptStatus(GtkWidget* window, long status) {
    g_object_set_data(G_OBJECT(window), "status", reinterpret_cast<gpointer>(intptr_t(status)));
}

// The nested loop: returns once the window is hidden; at least one iteration with runOnce.
void runWhileShown(GtkWidget* window, bool runOnce) {
    // One event is handled even when the window is not visible yet, where the loop below would
    // return at once.
    if (runOnce) {
        gtk_main_iteration();
    }
    // Visibility is looked at again after each event, so whatever hides the window ends the wait.
    // gtk_main_iteration blocks until there is an event, which keeps the loop from spinning.
    while (GTK_WIDGET_VISIBLE(window)) {
        gtk_main_iteration();
    }
}

void showAbove(GtkWidget* window, GtkWidget* focus, GtkWidget* near) {
    gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
    gtk_widget_show(window);
    if (focus) {
        gtk_widget_grab_focus(focus);
    }
    presentNearWindow(window, near);
}

struct ValueWidgets {
    GtkWidget* label;
    GtkWidget* spinButton;
    GtkWidget* entry;
};

ValueWidgets valueWidgets() {
    ValueWidgets widgets{lookup_widget(g_value_dialog, "value_label"),
                         lookup_widget(g_value_dialog, "value_spinbutton"),
                         lookup_widget(g_value_dialog, "value_entry")};
    // All three are required whichever field is asked for, since the field not used still has to
    // be hidden.
    if (!widgets.label || !widgets.spinButton || !widgets.entry) {
        promptWindowBroken("Internal Error: Cannot find value dialog widgets!\n", 1);
    }
    return widgets;
}

// Shows the field asked for, hides the other, fills it; the field.
GtkWidget* prepareValueField(const ValueWidgets& widgets, const char* initial, bool numeric) {
    // No initial text counts as empty, which strtod below turns into 0 for the spin button.
    const char* text = initial ? initial : "";
    if (numeric) {
        gtk_widget_show(widgets.spinButton);
        gtk_widget_hide(widgets.entry);
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(widgets.spinButton), std::strtod(text, nullptr));
        return widgets.spinButton;
    }
    gtk_widget_show(widgets.entry);
    gtk_widget_hide(widgets.spinButton);
    gtk_entry_set_text(GTK_ENTRY(widgets.entry), text);
    return widgets.entry;
}

// confirm wins over newPassword: with both set the title asks for the confirmation.
const char* passwordTitle(bool newPassword, bool confirm) {
    if (confirm) {
        return dgettext("qorcontrol", "Confirm password ?");
    }
    return dgettext("qorcontrol", newPassword ? "New password ?" : "Administrator password ?");
}

}  // namespace

int askQuestion(const char* text) {
    if (!g_question_dialog) {
        g_question_dialog = create_question_dialog();
    }
    GtkWidget* label = lookup_widget(g_question_dialog, "question_label");
    if (!label) {
        promptWindowBroken("Error: Cannot find question dialog widgets !\n", 1);
    }
    gtk_label_set_text(GTK_LABEL(label), text);
    // Reset before the window is shown: closing it without a button leaves 2, not the answer to
    // the question before.
    g_question_answer = 2;
    // The window is kept between questions: without this the button clicked the time before would
    // keep the focus, and Enter would give its answer to a question it was never asked.
    showAbove(g_question_dialog, gtk_window_get_default_widget(GTK_WINDOW(g_question_dialog)), g_main_window);
    runWhileShown(g_question_dialog, false);
    return g_question_answer;
}

void on_yes_button_clicked(GtkButton* button, gpointer) {
    GtkWidget* pressed = GTK_WIDGET(button);
    // Both buttons share this handler, so the one pressed is compared with the yes_button of its
    // own window. The answer is stored before the window is hidden, as askQuestion reads it once
    // its loop ends.
    g_question_answer = pressed == lookup_widget(pressed, "yes_button") ? 1 : 0;
    gtk_widget_hide(gtk_widget_get_toplevel(pressed));
}

const char* askValue(const char* label, const char* initial, bool numeric) {
    if (!g_value_dialog) {
        g_value_dialog = create_value_dialog();
        setPromptStatus(g_value_dialog, 0);
    }
    // A status other than 0 means that a call further up the stack is still waiting in its loop. A
    // second prompt would overwrite that one's label and field.
    if (promptStatus(g_value_dialog) != 0) {
        return nullptr;
    }
    setPromptStatus(g_value_dialog, 1);
    const ValueWidgets widgets = valueWidgets();
    // Either field can be treated as a GtkEntry from here on, because a spin button is one too.
    GtkWidget* field = prepareValueField(widgets, initial, numeric);
    // Enter in the field answers as the window's default button, OK, does.
    gtk_entry_set_activates_default(GTK_ENTRY(field), TRUE);
    gtk_label_set_text(GTK_LABEL(widgets.label), label);
    // The whole text is selected, so the first key typed replaces the initial value.
    gtk_editable_select_region(GTK_EDITABLE(field), 0, -1);
    showAbove(g_value_dialog, field, g_main_window);
    runWhileShown(g_value_dialog, false);
    // Only OK clears the status, so 1 here means the window was hidden some other way. It is then
    // put back to 0, or the next prompt would be refused as already open.
    if (promptStatus(g_value_dialog) == 0) {
        return gtk_entry_get_text(GTK_ENTRY(field));
    }
    setPromptStatus(g_value_dialog, 0);
    return nullptr;
}

void on_value_ok_button_clicked(GtkButton*, gpointer) {
    setPromptStatus(g_value_dialog, 0);
    gtk_widget_hide(g_value_dialog);
}

bool askDouble(const char* label, double* value) {
    char text[32];
    // At most six significant digits are offered: 1234.5678 appears as 1234.57. The longest such
    // text fits easily in the 32 bytes.
    std::snprintf(text, sizeof text, "%lg", *value);
    const char* answer = askValue(label, text, true);
    if (!answer) {
        return false;
    }
    *value = std::strtod(answer, nullptr);
    return true;
}

const char* askPassword(bool newPassword, bool confirm) {
    if (g_settings_dialog && GTK_WIDGET_VISIBLE(g_settings_dialog)) {
        gtk_widget_hide(g_settings_dialog);
    }
    if (!g_admin_password_dialog) {
        g_admin_password_dialog = create_admin_password_dialog();
    }
    // Set on each call, since the one window serves all three titles.
    gtk_window_set_title(GTK_WINDOW(g_admin_password_dialog), passwordTitle(newPassword, confirm));
    GtkWidget* entry = lookup_widget(g_admin_password_dialog, "password_entry");
    if (!entry) {
        promptWindowBroken("Cannot find password entry !\n", 2);
    }
    // The window outlives the call, so the entry is emptied to keep an earlier password from being
    // offered or returned again.
    gtk_entry_set_text(GTK_ENTRY(entry), "");
    setPromptStatus(g_admin_password_dialog, 0);
    showAbove(g_admin_password_dialog, entry, g_settings_dialog);
    runWhileShown(g_admin_password_dialog, true);
    if (g_settings_dialog) {
        gtk_widget_show(g_settings_dialog);
        gtk_window_maximize(GTK_WINDOW(g_settings_dialog));
    }
    return promptStatus(g_admin_password_dialog) != 0 ? gtk_entry_get_text(GTK_ENTRY(entry)) : nullptr;
}
