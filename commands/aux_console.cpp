/*
 * Lets the operator switch and watch controller I/O by hand while the controller is idle. Opening
 * the console builds its dialog once from the preferences, shows it and starts a timeout. A tick
 * reads outputs, inputs and flags into the widgets, while a click goes the opposite way and writes
 * the button's state to its output or flag. Both paths get the output number from the button's
 * index, which is also part of the widget's name. The tick sets buttons with the click handler
 * blocked, so the two paths do not feed each other.
 */
#include "commands/aux_console.h"

#include "app/console_input_labels.h"
#include "app/message_window.h"
#include "app/pixmaps.h"
#include "app/widget_lookup.h"
#include "app/window_placement.h"
#include "app/work_area_view.h"
#include "commands/console_icon_names.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/controller_use.h"
#include "dialogs/console_dialogs.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/dialog_registry.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Ten toolbars of four slots give the indexes 0 to 39. buildConsoleToolbars uses them on the
// console_btn arrays, so the product must not exceed kConsoleButtons.
constexpr int kConsoleToolbars = 10;
constexpr int kConsoleToolbarSlots = 4;
constexpr guint kConsoleRefreshMs = 1000;
// Numbers from here on name the controller's internal flags instead of driver I/O.
constexpr int kConsoleFirstFlag = 900;

// The pixmap of each icon type, in the order of g_console_icon_names; type 0 shows an empty image.
const char* const kConsoleIconFiles[kConsoleIconCount] = {
    nullptr,   "left_arrow.xpm", "right_arrow.xpm", "top_arrow.xpm", "down_arrow.xpm",
    "yes.xpm", "no.xpm",         "stop.xpm",        "undo.xpm",      "redo.xpm",
    "cut.xpm", "paste.xpm",      "manual.xpm",      "vent.xpm",
};

// A type outside the list shows no icon, as the set-up shows it as "None".
const char* consoleIconFile(int type) {
    return type >= 0 && type < kConsoleIconCount ? kConsoleIconFiles[type] : nullptr;
}

// The longest name used here, "toolbar" with an eleven-character int, takes 18 characters and the
// terminator, so 24 bytes do not cut it.
std::string consoleName(const char* format, int number) {
    char name[24];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

// The console's widget of that numbered name, or none. The refresh asks every second for buttons a
// short build never made, so a missing one is no warning here.
GtkWidget* consoleWidget(const char* format, int number) {
    return GTK_WIDGET(g_object_get_data(G_OBJECT(g_console_dialog), consoleName(format, number).c_str()));
}

// Driver I/O below 900, a flag from 900 to 915; off for the unused -1 and every other number.
bool consoleNumberState(QorControl& controller, int number, bool output) {
    if (number < 0) {
        return false;
    }
    if (number < kConsoleFirstFlag) {
        IBDriver* driver = controller.driver.get();
        const unsigned n = unsigned(number);
        // output picks which side of the driver is read. Without a driver the number counts as
        // off.
        return driver && (output ? driver->readOutput(n, false) : driver->readInput(n, nullptr));
    }
    // Number 903 gives flag 3, whichever way output is set; 916 gives 16, which is past the last
    // flag and counts as off.
    const int flag = number - kConsoleFirstFlag;
    return flag < QorControl::kPlcFlags && controller.plcFlags[flag];
}

// Splits the numbers as consoleNumberState does, so that a written number is read back from the
// same place. The two must change together.
void writeConsoleNumber(QorControl& controller, int number, bool on) {
    if (number < 0) {
        return;
    }
    if (number < kConsoleFirstFlag) {
        if (controller.driver) {
            controller.driver->writeOutput(unsigned(number), on);
        }
        return;
    }
    const int flag = number - kConsoleFirstFlag;
    if (flag < QorControl::kPlcFlags) {
        controller.plcFlags[flag] = on;
    }
}

// Sets a button without its click handler, so that showing a state never writes it back.
void showConsoleButtonState(GtkWidget* button, bool active) {
    const auto match = G_SIGNAL_MATCH_FUNC;
    auto* handler = reinterpret_cast<gpointer>(on_console_output_button_clicked);
    // The match is by function alone, so it finds the handler whatever index it was connected
    // with. GObject counts blocks: without the matching unblock the button would stop answering
    // clicks.
    g_signal_handlers_block_matched(button, match, 0, 0, nullptr, handler, nullptr);
    gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(button), active);
    g_signal_handlers_unblock_matched(button, match, 0, 0, nullptr, handler, nullptr);
}

void showControllerRunning() {
    showMessage(catalogueText(kTextDomain, "Controller is running !"), false, true, false);
}

// The answer of the commands' first two guards: no controller, or one that runs.
enum class ConsoleGuard { kNoController, kRunning, kIdle };

ConsoleGuard consoleGuard() {
    // This use ends with the function, so callers show their message without holding it and must
    // take a use of their own before they touch the controller.
    ControllerUse use;
    if (!use) {
        return ConsoleGuard::kNoController;
    }
    return use->running ? ConsoleGuard::kRunning : ConsoleGuard::kIdle;
}

void appendConsoleButton(GtkWidget* toolbar, const QorControlPrefs& prefs, int index) {
    GtkToolItem* item = gtk_toggle_tool_button_new();
    const QorControlPrefs::pref_text& label = prefs.console_btn_label[index];
    gtk_tool_button_set_label(GTK_TOOL_BUTTON(item), label ? label->c_str() : "");
    GtkWidget* image = create_pixmap(g_console_dialog, consoleIconFile(prefs.console_btn_icon_type[index]));
    gtk_widget_show(image);
    gtk_tool_button_set_icon_widget(GTK_TOOL_BUTTON(item), image);
    gtk_widget_set_sensitive(GTK_WIDGET(item), prefs.console_btn_enabled[index]);
    // The refresh finds the button again by this name, so the format must stay the same as in
    // refreshConsoleButtons.
    const std::string name = consoleName("button%d", index);
    gtk_widget_set_name(GTK_WIDGET(item), name.c_str());
    registerWidget(g_console_dialog, item, name.c_str());
    // Only the index is bound. The handler looks up the output number at each click, so a changed
    // number applies without rebuilding the toolbars.
    g_signal_connect(item, "clicked", G_CALLBACK(on_console_output_button_clicked), GINT_TO_POINTER(index));
    gtk_toolbar_insert(GTK_TOOLBAR(toolbar), item, -1);
    gtk_widget_show(GTK_WIDGET(item));
}

void refreshConsoleButtons(QorControl& controller, const QorControlPrefs& prefs) {
    for (int index = 0; index < QorControlPrefs::kConsoleButtons; ++index) {
        GtkWidget* button = consoleWidget("button%d", index);
        if (!button) {
            continue;
        }
        const bool enabled = prefs.console_btn_enabled[index];
        gtk_widget_set_sensitive(button, enabled);
        // A disabled button keeps the state it last showed, and its output is not read.
        if (enabled) {
            showConsoleButtonState(button,
                                   consoleNumberState(controller, prefs.console_btn_output_nr[index], true));
        }
    }
}

void refreshConsoleIndicators(QorControl& controller, const QorControlPrefs& prefs) {
    for (int row = 0; row < QorControlPrefs::kConsoleInputs; ++row) {
        // Widget names count from 1 and the preference arrays from 0: row 0 is "input1". The
        // indicator of a disabled row is left as it is.
        GtkWidget* indicator = prefs.console_input_enabled[row] ? consoleWidget("input%d", row + 1) : nullptr;
        if (indicator) {
            const bool on = consoleNumberState(controller, prefs.console_input_nr[row], false);
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(indicator), on);
        }
    }
}

}  // namespace

void on_auxiliary_console_activate(GtkAction*, gpointer) {
    switch (consoleGuard()) {
        case ConsoleGuard::kNoController:
            return;
        case ConsoleGuard::kRunning:
            showControllerRunning();
            return;
        case ConsoleGuard::kIdle:
            break;
    }
    if (!g_console_dialog) {
        g_console_dialog = create_console_dialog();
        buildConsoleToolbars();
        updateConsoleInputLabels();
    }
    // Must come before the refresh, which gives up without reading anything while the console is
    // not visible.
    gtk_widget_show(g_console_dialog);
    presentNearWindow(g_console_dialog, g_main_window);
    refreshConsoleInputs(nullptr);
    g_timeout_add(kConsoleRefreshMs, refreshConsoleInputs, nullptr);
}

void buildConsoleToolbars() {
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    if (!g_console_dialog || !prefs) {
        return;
    }
    for (int toolbarNumber = 1; toolbarNumber <= kConsoleToolbars; ++toolbarNumber) {
        GtkWidget* toolbar = lookup_widget(g_console_dialog, consoleName("toolbar%d", toolbarNumber).c_str());
        if (!toolbar) {
            return;
        }
        // The window grows to show every button rather than fold some into an overflow menu.
        gtk_toolbar_set_show_arrow(GTK_TOOLBAR(toolbar), FALSE);
        bool anyEnabled = false;
        for (int slot = 0; slot < kConsoleToolbarSlots; ++slot) {
            // Toolbar 3, slot 2 gives (3 - 1) * 4 + 2 = 10, the button named "button10".
            const int index = (toolbarNumber - 1) * kConsoleToolbarSlots + slot;
            appendConsoleButton(toolbar, *prefs, index);
            anyEnabled = anyEnabled || prefs->console_btn_enabled[index];
        }
        if (!anyEnabled) {
            gtk_widget_hide(toolbar);
        }
    }
}

gboolean refreshConsoleInputs(gpointer) {
    // The local shared pointer keeps one preferences record alive for the pass, so buttons and
    // indicators follow the same settings.
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    ControllerUse use;
    // GLib drops a timeout that returns FALSE, so this one does not resume by itself when the
    // controller becomes idle again.
    if (!use || use->running || !prefs || !g_console_dialog || !GTK_WIDGET_VISIBLE(g_console_dialog)) {
        return FALSE;
    }
    refreshConsoleButtons(*use.get(), *prefs);
    refreshConsoleIndicators(*use.get(), *prefs);
    return TRUE;
}

void on_console_output_button_clicked(GtkToggleToolButton* button, gpointer data) {
    const int index = GPOINTER_TO_INT(data);
    if (index < 0 || index >= QorControlPrefs::kConsoleButtons) {
        return;
    }
    // GTK has already toggled the button when "clicked" arrives: this is the state asked for, and
    // its negation is the one shown before.
    const bool active = gtk_toggle_tool_button_get_active(button);
    switch (consoleGuard()) {
        case ConsoleGuard::kNoController:
            return;
        case ConsoleGuard::kRunning:
            // The refresh is off while the controller runs: the button would go on showing a state
            // its output never took.
            showConsoleButtonState(GTK_WIDGET(button), !active);
            showControllerRunning();
            return;
        case ConsoleGuard::kIdle:
            break;
    }
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    if (!prefs || !prefs->console_btn_enabled[index]) {
        return;
    }
    // The guard's use has ended by now, so the controller is asked for again and may be absent.
    ControllerUse use;
    if (use) {
        writeConsoleNumber(*use.get(), prefs->console_btn_output_nr[index], active);
    }
}
