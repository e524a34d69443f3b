/*
 * Links the motor curve drawings and their point editor to the current preferences. An edit button
 * is matched to its axis, the axis letter is stored on the editor, and the spin buttons are filled
 * from that axis's table. OK reads them back into the table, corrects it and resets the rulers,
 * which queues a redraw; the expose handler then draws from the preferences. No points are kept
 * here between these steps, so the edit has to be finished before the rulers are set.
 */
#include "settings/freq_torque.h"

#include "app/widget_lookup.h"
#include "app/window_placement.h"
#include "dialogs/dialog_registry.h"
#include "dialogs/freq_torque_dialog.h"
#include "settings/freq_torque_curve.h"

#include <string>

namespace {

// The editor remembers the axis it was opened for, never an address in a record: a profile loaded
// while it is open replaces the record, and its OK must go to the new one.
constexpr const char* kEditedAxisKey = "table";
// Each letter serves twice: as part of the widget names and as the key torqueTableOf selects by.
constexpr char kCurveAxes[] = {'x', 'y', 'z'};

// The name of an axis's settings widget: prefix, the axis letter, rest.
std::string axisWidgetName(const char* prefix, char axis, const char* rest) {
    // "edit_", 'y' and "_ft_table_button" give "edit_y_ft_table_button". The letter is made a
    // string first, since adding a char to a const char* would move the pointer.
    return prefix + std::string(1, axis) + rest;
}

// The axis whose settings widget of that name is widget; z for any other.
char axisOfWidget(GtkWidget* widget, const char* prefix, const char* rest) {
    // z needs no test, as it is what remains; it is also the answer while there is no settings
    // dialog.
    for (char axis : {'x', 'y'}) {
        if (g_settings_dialog &&
            widget == lookup_widget(g_settings_dialog, axisWidgetName(prefix, axis, rest).c_str())) {
            return axis;
        }
    }
    return 'z';
}

// Point 3 of column "freq" is "freq_3_spinbutton". Callers skip a point whose widget is not found.
GtkWidget* pointSpin(const char* column, int point) {
    const std::string name = std::string(column) + "_" + std::to_string(point) + "_spinbutton";
    return lookup_widget(g_freq_torque_dialog, name.c_str());
}

void showTorquePoints(TorquePoints table) {
    for (int n = 0; n < kTorquePoints; ++n) {
        if (GtkWidget* freq = pointSpin("freq", n)) {
            gtk_spin_button_set_value(GTK_SPIN_BUTTON(freq), table.freq[n]);
        }
        if (GtkWidget* torque = pointSpin("torque", n)) {
            gtk_spin_button_set_value(GTK_SPIN_BUTTON(torque), table.torque[n]);
        }
    }
    // Points 0 and 1 are the motor's standstill and base frequencies, fixed by the drive.
    for (int n = 0; n <= 1; ++n) {
        // Insensitive widgets still hold their value, so readTorquePoints reads these two like the
        // rest.
        if (GtkWidget* freq = pointSpin("freq", n)) {
            gtk_widget_set_sensitive(freq, FALSE);
        }
    }
}

// The table is passed by value but holds pointers, so the writes reach the record. A point without
// a widget keeps its old value.
void readTorquePoints(TorqueTable table) {
    for (int n = 0; n < kTorquePoints; ++n) {
        if (GtkWidget* freq = pointSpin("freq", n)) {
            table.freq[n] = gtk_spin_button_get_value(GTK_SPIN_BUTTON(freq));
        }
        if (GtkWidget* torque = pointSpin("torque", n)) {
            table.torque[n] = gtk_spin_button_get_value(GTK_SPIN_BUTTON(torque));
        }
    }
    // Must follow the whole loop, as each frequency is checked against the one before it: 0, 100,
    // 100, 50 becomes 0, 100, 101, 102.
    correctTorqueTable(table);
}

void drawTorqueCurve(GtkWidget* area, TorquePoints table) {
    GdkWindow* window = area->window;
    const int width = area->allocation.width;
    const int height = area->allocation.height;
    GdkGC* grid = area->style->mid_gc[GTK_STATE_NORMAL];
    GdkGC* line = area->style->fg_gc[GTK_STATE_NORMAL];
    gdk_window_clear(window);
    const TorqueCurvePixels pixels = torqueCurvePixels(table, width, height);
    if (!pixels.scaled) {
        // GDK draws an unfilled rectangle one pixel wider and higher than the size given, so the 1
        // taken off keeps the right and bottom edges inside the area.
        gdk_draw_rectangle(window, grid, FALSE, 0, 0, width - 1, height - 1);
        return;
    }
    for (int x : pixels.frequencyLines) {
        gdk_draw_line(window, grid, x, 0, x, height);
    }
    for (int y : pixels.torqueLines) {
        gdk_draw_line(window, grid, 0, y, width, y);
    }
    GdkPoint points[kTorquePoints];
    for (int i = 0; i < kTorquePoints; ++i) {
        points[i] = {pixels.curve[i].first, pixels.curve[i].second};
    }
    // Drawn last so that the curve lies over the grid. With a height of 220 and a largest torque
    // of 10 the axis ends at 11, and that point sits at (1 - 10 / 11) * 220 = 20 pixels from the
    // top.
    gdk_draw_lines(window, line, points, kTorquePoints);
}

}  // namespace

void on_edit_ft_table_button_clicked(GtkButton* button, gpointer) {
    if (!g_freq_torque_dialog) {
        g_freq_torque_dialog = create_freq_torque_dialog();
    }
    // Holding the shared pointer keeps the record alive while its table is shown.
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    if (!prefs) {
        return;
    }
    const char axis = axisOfWidget(GTK_WIDGET(button), "edit_", "_ft_table_button");
    g_object_set_data(G_OBJECT(g_freq_torque_dialog), kEditedAxisKey, GINT_TO_POINTER(axis));
    showTorquePoints(torqueTableOf(*prefs, axis));
    gtk_widget_show(g_freq_torque_dialog);
    presentNearWindow(g_freq_torque_dialog, g_settings_dialog);
}

void on_freq_torque_ok_button_clicked(GtkButton*, gpointer) {
    gtk_widget_hide(g_freq_torque_dialog);
    const char axis =
        char(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(g_freq_torque_dialog), kEditedAxisKey)));
    // The letter is turned into a table only inside the edit, so the pointers belong to the record
    // being edited.
    editCurrentPrefs([axis](QorControlPrefs& edited) { readTorquePoints(torqueTableOf(edited, axis)); });
    // Comes after the edit because it reads the current preferences again.
    setAllTorqueCurveRulers();
}

gboolean on_torque_freq_curve_expose_event(GtkWidget* widget, GdkEventExpose*, gpointer) {
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    if (!widget || !g_settings_dialog || !prefs) {
        return TRUE;
    }
    drawTorqueCurve(widget, torqueTableOf(*prefs, axisOfWidget(widget, "", "_torque_freq_curve")));
    return FALSE;
}

void setTorqueCurveRulers(GtkWidget* curve, GtkWidget* hruler, GtkWidget* vruler, const double* freq,
                          const double* torque) {
    const TorquePoints table{freq, torque};
    gtk_ruler_set_metric(GTK_RULER(hruler), GTK_PIXELS);
    gtk_ruler_set_range(GTK_RULER(hruler), 0, largestFrequency(table), 0, 10);
    gtk_ruler_set_metric(GTK_RULER(vruler), GTK_PIXELS);
    // The range runs from the top value down to 0, so zero is at the bottom as in the drawing: a
    // largest torque of 10 gives about 11 to 0.
    gtk_ruler_set_range(GTK_RULER(vruler), torqueAxisTop(table), 0, 0, 1);
    // Only queues the redraw; the expose handler takes its points from the current preferences,
    // not from freq and torque.
    gtk_widget_queue_draw(curve);
}

void setAllTorqueCurveRulers() {
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    if (!g_settings_dialog || !prefs) {
        return;
    }
    for (char axis : kCurveAxes) {
        GtkWidget* curve =
            lookup_widget(g_settings_dialog, axisWidgetName("", axis, "_torque_freq_curve").c_str());
        GtkWidget* hruler =
            lookup_widget(g_settings_dialog, axisWidgetName("", axis, "_freq_torque_hruler").c_str());
        GtkWidget* vruler =
            lookup_widget(g_settings_dialog, axisWidgetName("", axis, "_freq_torque_vruler").c_str());
        // An axis lacking one of its three widgets is skipped, and the others are still set.
        if (curve && hruler && vruler) {
            const TorqueTable table = torqueTableOf(*prefs, axis);
            setTorqueCurveRulers(curve, hruler, vruler, table.freq, table.torque);
        }
    }
}
