/*
 * Builds a window from a table of widget names and maker functions, and the rows that bind those
 * widgets to a ValueRecord. makeValueWindow registers each widget under its table name and
 * valueTable refers to the same names, so a renamed widget must change in both. The rows point
 * into the record they were made from, which must therefore outlive them.
 */
#include "tests/app/value_window.h"

#include "app/widget_lookup.h"

namespace apptest {
namespace {

GtkWidget* spin(GtkWidget*) {
    return gtk_spin_button_new_with_range(-1000, 1000, 0.1);
}

GtkWidget* slider(GtkWidget*) {
    return gtk_hscale_new_with_range(0, 100, 0.1);
}

// Joins the group of the widget made just before if that is a radio button, and otherwise starts a
// new group, as after the slider. The radio buttons of one group must therefore stand next to each
// other in kValueWidgets.
GtkWidget* radio(GtkWidget* previous) {
    return gtk_radio_button_new_from_widget(GTK_IS_RADIO_BUTTON(previous) ? GTK_RADIO_BUTTON(previous)
                                                                          : nullptr);
}

GtkWidget* check(GtkWidget*) {
    return gtk_check_button_new();
}

GtkWidget* combo(GtkWidget*) {
    GtkWidget* box = gtk_combo_box_new_text();
    for (const char* unit : {"mm", "cm", "in"}) {
        gtk_combo_box_append_text(GTK_COMBO_BOX(box), unit);
    }
    return box;
}

GtkWidget* entry(GtkWidget*) {
    return gtk_entry_new();
}

GtkWidget* label(GtkWidget*) {
    return gtk_label_new("");
}

struct WidgetRow {
    const char* name;
    GtkWidget* (*make)(GtkWidget* previous);
};

const WidgetRow kValueWidgets[] = {
    {"x_spinbutton", spin},       {"axis1_spinbutton", spin},    {"axis2_spinbutton", spin},
    {"axis3_spinbutton", spin},   {"speed_hscale", slider},      {"mode1_radiobutton", radio},
    {"mode2_radiobutton", radio}, {"enable_checkbutton", check}, {"unit_combobox", combo},
    {"name_entry", entry},        {"caption_label", label},
};

}  // namespace

GtkWidget* makeValueWindow() {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    registerWidget(window, window, "value_window");
    GtkWidget* grid = gtk_table_new(G_N_ELEMENTS(kValueWidgets), 2, FALSE);
    gtk_container_add(GTK_CONTAINER(window), grid);
    GtkWidget* previous = nullptr;
    guint row = 0;
    for (const WidgetRow& w : kValueWidgets) {
        GtkWidget* widget = w.make(previous);
        registerWidget(window, widget, w.name);
        gtk_table_attach_defaults(GTK_TABLE(grid), gtk_label_new(w.name), 0, 1, row, row + 1);
        gtk_table_attach_defaults(GTK_TABLE(grid), widget, 1, 2, row, row + 1);
        previous = widget;
        ++row;
    }
    return window;
}

// Works on its own copy of the row and returns it, so that a family can be written inside a
// table's initialiser.
UIValue family(UIValue row, uint16_t first, uint16_t last, int16_t stride) {
    row.first = first;
    row.last = last;
    row.stride = stride;
    return row;
}

// Both radio rows bind to the one mode field, with the figures 1 and 2. The name row gets 10, the
// 11 bytes less one for the ending zero.
std::vector<UIValue> valueTable(ValueRecord& r) {
    return {
        {kUIDouble, "x_spinbutton", &r.x, -100, 100, 0.1},
        family({kUIDouble, "axis%d_spinbutton", r.axes, -1000, 1000}, 1, 4),
        {kUIInt, "speed_hscale", &r.speed, 0, 100},
        {kUIInt, "mode1_radiobutton", &r.mode, 1, 1},
        {kUIInt, "mode2_radiobutton", &r.mode, 2, 2},
        {kUIBool, "enable_checkbutton", &r.enable, 0, 1},
        {kUIInt, "unit_combobox", &r.unit, 0, 2},
        {kUIString, "name_entry", r.name, 0, sizeof(r.name) - 1},
    };
}

}  // namespace apptest
