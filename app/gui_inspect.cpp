/*
 * Turns a remote client's dialog and widget names into GTK widgets, then reads them, sets them or
 * emits signals on them. Each request looks its widget up afresh, so no widget pointer is kept
 * between requests. Reading and setting both choose their GTK call by the widget's type, and
 * setting and signals first pass the sensitivity check, which reading does not need. Pointer
 * events take another way: they are built by hand and given directly to the work area's handler.
 */
#include "app/gui_inspect.h"

#include "app/pointer_state.h"
#include "app/widget_lookup.h"
#include "app/work_area_pointer.h"
#include "app/work_area_view.h"
#include "dialogs/dialog_registry.h"
#include "jobs/polyline.h"
#include "platform/program_log.h"
#include "remote/ctrl_log_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kInspectNameCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";

GtkWidget* inspectDialog(const std::string& dialog) {
    return dialog.empty() ? g_main_window : findDialogByName(dialog.c_str());
}

// Quietly, since a client's wrong name is no fault of the program, and only names such as the
// builders give: a window's object data also holds GTK's own records, which are no widgets.
GtkWidget* inspectWidget(GtkWidget* window, const std::string& name) {
    if (!window || name.empty() || name.find_first_not_of(kInspectNameCharacters) != std::string::npos) {
        return nullptr;
    }
    return findNamedWidget(window, name.c_str());
}

GtkWidget* inspectWidget(const std::string& dialog, const std::string& name) {
    return inspectWidget(inspectDialog(dialog), name);
}

// The lock's items and whatever their windows disable stay out of a remote client's reach.
bool inspectMayChange(GtkWidget* widget, const std::string& name, const char* what) {
    // The macro also looks at the parents, so a sensitive widget inside a disabled frame is
    // refused too.
    if (GTK_WIDGET_IS_SENSITIVE(widget)) {
        return true;
    }
    std::fprintf(g_log_file, "remote %s of insensitive widget %s skipped\n", what, ctrlLogText(name).c_str());
    return false;
}

std::string inspectNumber(double value) {
    char text[64];
    // Ten significant digits drop the rounding noise of binary fractions: 0.1 + 0.2 is sent as
    // 0.3.
    std::snprintf(text, sizeof text, "%.10lg", value);
    return text;
}

std::string inspectQuoted(const char* text) {
    // An empty text is sent as a bare 0, without quotes.
    if (!text || !*text) {
        return "0";
    }
    std::string quoted = std::string("\"") + text + "\"";
    // The bounds leave out the outer quotes just added, so only the text's own are changed: say
    // "hi" becomes "say 'hi'".
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted[i] == '"') {
            quoted[i] = '\'';
        } else if (quoted[i] == '\n' || quoted[i] == '\r') {
            quoted[i] = ' ';  // a reply is one line: a label's line break must not end it
        }
    }
    return quoted;
}

// The order of the tests matters, since GTK's types inherit: a spin button is also an entry, and a
// toggle button is also a button. Tested later, they would answer with quoted text or a mere 1 for
// being shown. The answer for a hidden widget depends on its type: "hidden" for spin buttons,
// ranges and toggles, -1 for entries and labels, 0 for images and plain buttons.
std::string inspectValueOf(GtkWidget* widget, const std::string& name) {
    const bool shown = GTK_WIDGET_VISIBLE(widget);
    const std::string hidden = "\"hidden\"";
    if (GTK_IS_SPIN_BUTTON(widget)) {
        return shown ? inspectNumber(gtk_spin_button_get_value(GTK_SPIN_BUTTON(widget))) : hidden;
    }
    if (GTK_IS_RANGE(widget)) {
        return shown ? inspectNumber(gtk_range_get_value(GTK_RANGE(widget))) : hidden;
    }
    if (GTK_IS_TOGGLE_BUTTON(widget)) {
        return shown ? (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget)) ? "1" : "0") : hidden;
    }
    if (GTK_IS_ENTRY(widget)) {
        const bool readable = shown && gtk_entry_get_visibility(GTK_ENTRY(widget));
        return readable ? inspectQuoted(gtk_entry_get_text(GTK_ENTRY(widget))) : "-1";
    }
    if (GTK_IS_LABEL(widget)) {
        return shown ? inspectQuoted(gtk_label_get_text(GTK_LABEL(widget))) : "-1";
    }
    if (GTK_IS_IMAGE(widget) || GTK_IS_BUTTON(widget)) {
        return shown ? "1" : "0";
    }
    std::printf("Error: %s wrong type\n", name.c_str());
    return "0";
}

// An index beyond the list would leave GTK's warning and no choice; it is refused instead.
void inspectChooseComboRow(GtkComboBox* combo, int index) {
    GtkTreeModel* model = gtk_combo_box_get_model(combo);
    // The row -1 is let through because GTK takes it as no choice; a list of 3 rows accepts -1 to
    // 2.
    if (index >= -1 && model && index < gtk_tree_model_iter_n_children(model, nullptr)) {
        gtk_combo_box_set_active(combo, index);
    }
}

// "''" is how a client sends an empty text: a value cannot be empty on the line.
std::string inspectUnquoted(const std::string& value) {
    // The length test keeps a single quote character from counting as both the opening and the
    // closing one.
    const bool quoted = value.size() >= 2 && value.front() == '\'' && value.back() == '\'';
    return quoted ? value.substr(1, value.size() - 2) : value;
}

void inspectSetValue(GtkWidget* widget, const std::string& value) {
    // Text that is no number reads as 0 in both conversions, and the whole number drops any
    // fraction, so "1.9" chooses row 1 of a combo box.
    const double number = std::strtod(value.c_str(), nullptr);
    const int whole = std::atoi(value.c_str());
    // Spin buttons come before entries, which they also are, so that they are set as numbers and
    // kept within their range.
    if (GTK_IS_SPIN_BUTTON(widget)) {
        // strtod also accepts "nan" and "inf"; such a value leaves the widget as it was.
        if (std::isfinite(number)) {
            gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget), number);
        }
    } else if (GTK_IS_ENTRY(widget)) {
        gtk_entry_set_text(GTK_ENTRY(widget), inspectUnquoted(value).c_str());
    } else if (GTK_IS_TOGGLE_BUTTON(widget)) {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), whole != 0);
    } else if (GTK_IS_COMBO_BOX(widget)) {
        inspectChooseComboRow(GTK_COMBO_BOX(widget), whole);
    } else if (GTK_IS_RANGE(widget)) {
        if (std::isfinite(number)) {
            gtk_range_set_value(GTK_RANGE(widget), number);
        }
    } else if (GTK_IS_LABEL(widget)) {
        gtk_label_set_text(GTK_LABEL(widget), value.c_str());
    }
}

// Only buttons 1 and 2 have a mask here; any other number, 3 included, counts as no button held.
GdkModifierType inspectButtonMask(int heldButton) {
    switch (heldButton) {
        case 1:
            return GDK_BUTTON1_MASK;
        case 2:
            return GDK_BUTTON2_MASK;
        default:
            return GdkModifierType(0);
    }
}

}  // namespace

GuiLookup lookUpRemoteWidget(const std::string& dialog, const std::string& widget) {
    GtkWidget* const window = inspectDialog(dialog);
    if (!window) {
        return GuiLookup::kNoDialog;
    }
    // With no widget name, finding the dialog is enough.
    return widget.empty() || inspectWidget(window, widget) ? GuiLookup::kFound : GuiLookup::kNoWidget;
}

std::optional<std::string> remoteFormValue(const std::string& dialog, const std::string& widget) {
    GtkWidget* const found = inspectWidget(dialog, widget);
    if (!found) {
        return std::nullopt;
    }
    return inspectValueOf(found, widget);
}

void idleSetFormValues(const std::string& dialog, const std::vector<std::string>& words) {
    GtkWidget* const window = inspectDialog(dialog);
    // The words are name and value in turn, and a last name without a value is ignored. An unknown
    // widget ends the request, with the pairs before it already set, while an insensitive one is
    // only skipped. Sensitivity is tested pair by pair, so it reflects what setting the earlier
    // pairs changed.
    for (size_t i = 0; i + 1 < words.size(); i += 2) {
        GtkWidget* const widget = inspectWidget(window, words[i]);
        if (!widget) {
            return;
        }
        if (inspectMayChange(widget, words[i], "setting")) {
            inspectSetValue(widget, words[i + 1]);
        }
    }
}

void idleActivateWidget(const std::string& dialog, const std::string& widget, const char* signal) {
    GtkWidget* const found = inspectWidget(dialog, widget);
    if (!found || !inspectMayChange(found, widget, signal)) {
        return;
    }
    // A widget without the signal (a label told to activate) is no reason for GLib's warning.
    if (g_signal_lookup(signal, G_OBJECT_TYPE(found)) == 0) {
        std::fprintf(g_log_file, "remote %s: widget %s has no such signal\n", signal,
                     ctrlLogText(widget).c_str());
        return;
    }
    g_signal_emit_by_name(found, signal);
}

void idleMouseEvent(const RemotePointerEvent& remote) {
    // The drawing area has no GDK window until it is realized, and the event needs one.
    if (!g_drawing_area || !g_drawing_area->window) {
        return;
    }
    // The event lives on the stack and borrows the window without a reference, so it must not go
    // to gdk_event_free, which would drop one.
    GdkEvent event{};
    const auto state = guint(inspectButtonMask(remote.held_button));
    if (remote.kind == RemotePointerEvent::Kind::kMotion) {
        event.motion = GdkEventMotion{};
        event.motion.type = GDK_MOTION_NOTIFY;
        event.motion.window = g_drawing_area->window;
        event.motion.send_event = TRUE;
        event.motion.x = remote.x;
        event.motion.y = remote.y;
        event.motion.state = state;
    } else {
        // Every kind other than motion and press is delivered as a release.
        event.button.type =
            remote.kind == RemotePointerEvent::Kind::kPress ? GDK_BUTTON_PRESS : GDK_BUTTON_RELEASE;
        event.button.window = g_drawing_area->window;
        event.button.send_event = TRUE;
        event.button.x = remote.x;
        event.button.y = remote.y;
        event.button.state = state;
        event.button.button = guint(remote.button);
    }
    on_drawing_area_pointer_event(g_drawing_area, &event, nullptr);
}

std::vector<int> selectedLineIds() {
    std::vector<int> ids;
    for (unsigned i = 0; i < g_selection.count; ++i) {
        ids.push_back(g_selection.at(i)->id);
    }
    return ids;
}
