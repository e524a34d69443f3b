/*
 * Builds two forms of rows and columns from static column descriptions and moves their values to
 * and from a preferences record. kSetupTables drives the building, the filling and the reading
 * back, so each column is described once. Fill and read share visitSetupRows and differ only in
 * the function handed to it. Widgets are found again by the names given to them at building, so
 * the rows must exist before the first visit. The menu handler keeps that order and reuses the one
 * dialog on later calls.
 */
#include "settings/console_setup.h"

#include "app/widget_lookup.h"
#include "commands/console_icon_names.h"
#include "config/qorcontrol_prefs.h"
#include "dialogs/console_dialogs.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/dialog_registry.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// Rows 0 and 1 of both tables hold the builder's title and column headings.
constexpr int kConsoleSetupFirstRow = 2;
// Column 0 holds the row's caption, the columns after it its values.
constexpr int kConsoleSetupFirstValue = 1;

// The kind picks the widget in newCell, its stretching in xOptionsOf and the conversion in
// fillCell and readCell, so a new kind has to be considered in all four.
enum class SetupCell { Caption, Label, Number, Icon, Enabled };

// One column of a set-up table: what it holds, the widget's name ("%d": the row's index) and, for the
// icon, the name of the entry that holds the value.
struct SetupColumn {
    SetupCell cell;
    const char* name;
    // Same as name except for the icon, whose value sits in the combo's inner entry. Empty for
    // captions, which visitSetupRows skips.
    const char* valueName;
};

// The preferences of one button or indicator; an indicator has no icon.
struct SetupFields {
    QorControlPrefs::pref_text* label;
    int* number;
    // Null for indicators. That holds only while kInputColumns has no Icon column, because
    // fillCell and readCell dereference it unchecked.
    int* icon;
    bool* enabled;
};

struct SetupTable {
    const char* table;
    const char* caption;  // the row's caption, with its toolbar (or group) and position
    const SetupColumn* columns;
    int columnCount;
    int rows;
    // The pointers it returns lead into the given record and are valid only while that record
    // lives; index must be in 0 to rows - 1.
    SetupFields (*fieldsOf)(QorControlPrefs& prefs, int index);
};

// The caption has to stay first, since visits start at column 1. visitSetupRows sizes its widget
// array by this list, so no other list may be longer: five columns here, four for the indicators.
const SetupColumn kButtonColumns[] = {
    {SetupCell::Caption, "button_label_%d", ""},
    {SetupCell::Label, "label_entry_%d", "label_entry_%d"},
    {SetupCell::Number, "output_spinbutton_%d", "output_spinbutton_%d"},
    {SetupCell::Icon, "icon_combo_%d", "icon_combo_entry_%d"},
    {SetupCell::Enabled, "btn_enabled_%d", "btn_enabled_%d"},
};

const SetupColumn kInputColumns[] = {
    {SetupCell::Caption, "input_label_%d", ""},
    {SetupCell::Label, "input_entry_%d", "input_entry_%d"},
    {SetupCell::Number, "input_spinbutton_%d", "input_spinbutton_%d"},
    {SetupCell::Enabled, "input_enabled_%d", "input_enabled_%d"},
};

SetupFields buttonFields(QorControlPrefs& prefs, int i) {
    return {&prefs.console_btn_label[i], &prefs.console_btn_output_nr[i], &prefs.console_btn_icon_type[i],
            &prefs.console_btn_enabled[i]};
}

SetupFields inputFields(QorControlPrefs& prefs, int i) {
    return {&prefs.console_input_label[i], &prefs.console_input_nr[i], nullptr,
            &prefs.console_input_enabled[i]};
}

// Buttons first, then indicators: the order of filling and of reading back.
const SetupTable kSetupTables[] = {
    {"buttons_table", "Button %d:%d", kButtonColumns, int(std::size(kButtonColumns)),
     QorControlPrefs::kConsoleButtons, buttonFields},
    {"inputs_table", "Input %d:%d", kInputColumns, int(std::size(kInputColumns)),
     QorControlPrefs::kConsoleInputs, inputFields},
};

const char* setupText(const char* text) {
    return catalogueText(kTextDomain, text);
}

std::string setupWidgetName(const char* format, int index) {
    char name[48];
    std::snprintf(name, sizeof name, format, index);
    return name;
}

// The translated display name of an icon type; a type outside the list shows as none.
const char* iconDisplayName(int type) {
    return setupText(g_console_icon_names[type >= 0 && type < kConsoleIconCount ? type : 0]);
}

// The icon type whose translated name is exactly text; 0 (none) when no name is.
int iconTypeOf(const char* text) {
    // The first match wins: if two icon names share a translation, the lower type is returned for
    // both.
    for (int type = 0; type < kConsoleIconCount; ++type) {
        if (std::strcmp(setupText(g_console_icon_names[type]), text) == 0) {
            return type;
        }
    }
    return 0;
}

GtkWidget* newIconCombo() {
    GtkWidget* combo = gtk_combo_new();
    // lookup_widget climbs from the list's popup window, which hangs in no tree, to the combo.
    g_object_set_data(G_OBJECT(GTK_COMBO(combo)->popwin), "GladeParentKey", combo);
    gtk_widget_set_size_request(combo, 120, 24);
    GList* names = nullptr;
    for (const char* name : g_console_icon_names) {
        names = g_list_append(names, const_cast<char*>(setupText(name)));
    }
    gtk_combo_set_popdown_strings(GTK_COMBO(combo), names);
    // Frees the list nodes alone. The strings were never owned here, and the combo has built its
    // own item labels from them by now.
    g_list_free(names);
    return combo;
}

GtkWidget* newSpinButton() {
    // Starts at 1 in the range 0 to 1000, in steps of 1. The page size is 0 so that 1000 itself
    // can be reached.
    GtkObject* adjustment = gtk_adjustment_new(1, 0, 1000, 1, 1, 0);
    GtkWidget* spin = gtk_spin_button_new(GTK_ADJUSTMENT(adjustment), 1, 0);
    gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(spin), TRUE);
    // Stepping up from 1000 goes on at 0, and down from 0 at 1000.
    gtk_spin_button_set_wrap(GTK_SPIN_BUTTON(spin), TRUE);
    return spin;
}

GtkWidget* newCaption(const SetupTable& table, int index) {
    char text[128];
    // Rows are counted in groups of four, both numbers from 1: index 6 gives 6 / 4 + 1 = 2 and 6 %
    // 4 + 1 = 3, so "Button 2:3". A translation of the caption must keep both %d, in this order.
    std::snprintf(text, sizeof text, setupText(table.caption), index / 4 + 1, index % 4 + 1);
    GtkWidget* label = gtk_label_new(text);
    gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_LEFT);
    return label;
}

// The new widget has a floating reference, which the table takes over when addSetupRow attaches
// it; the caller has nothing to release.
GtkWidget* newCell(const SetupTable& table, SetupCell cell, int index) {
    switch (cell) {
        case SetupCell::Caption:
            return newCaption(table, index);
        case SetupCell::Label:
            return gtk_entry_new();
        case SetupCell::Number:
            return newSpinButton();
        case SetupCell::Icon:
            return newIconCombo();
        case SetupCell::Enabled:
            return gtk_check_button_new_with_mnemonic(setupText("Enabled"));
    }
    return nullptr;
}

// Captions and switches keep their width; the rest share the spare room.
GtkAttachOptions xOptionsOf(SetupCell cell) {
    const bool grows = cell != SetupCell::Caption && cell != SetupCell::Enabled;
    return GtkAttachOptions(grows ? GTK_EXPAND | GTK_FILL : GTK_FILL);
}

// The captions are named but not registered: nothing looks them up.
void addSetupRow(GtkWidget* dialog, GtkWidget* table, const SetupTable& setup, int index) {
    // Index 0 lands in table row 2 and index 39 in row 41, below the headings.
    const int row = kConsoleSetupFirstRow + index;
    for (int column = 0; column < setup.columnCount; ++column) {
        const SetupColumn& kind = setup.columns[column];
        GtkWidget* widget = newCell(setup, kind.cell, index);
        const std::string name = setupWidgetName(kind.name, index);
        gtk_widget_set_name(widget, name.c_str());
        gtk_widget_show(widget);
        gtk_table_attach(GTK_TABLE(table), widget, column, column + 1, row, row + 1, xOptionsOf(kind.cell),
                         GtkAttachOptions(0), 0, 0);
        if (kind.cell == SetupCell::Caption) {
            continue;
        }
        registerWidget(dialog, widget, name.c_str());
        if (kind.cell == SetupCell::Icon) {
            // GtkCombo creates this entry itself, so it needs a name and a registration of its
            // own; visitSetupRows asks for the entry, not for the combo.
            GtkWidget* entry = GTK_COMBO(widget)->entry;
            const std::string entryName = setupWidgetName(kind.valueName, index);
            gtk_widget_set_name(entry, entryName.c_str());
            registerWidget(dialog, entry, entryName.c_str());
        }
    }
}

// For an icon, widget is the combo's entry, so Label and Icon both work on a GtkEntry.
void fillCell(GtkWidget* widget, SetupCell cell, const SetupFields& fields) {
    switch (cell) {
        case SetupCell::Label:
            gtk_entry_set_text(GTK_ENTRY(widget),
                               fields.label->has_value() ? fields.label->value().c_str() : "");
            break;
        case SetupCell::Number:
            // The spin button clamps to its range: a stored 1200 shows as 1000, and OK then stores
            // 1000.
            gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget), *fields.number);
            break;
        case SetupCell::Icon:
            // A type outside the list is not kept through an OK: -1 shows the name of type 0, and
            // iconTypeOf reads that back as 0.
            gtk_entry_set_text(GTK_ENTRY(widget), iconDisplayName(*fields.icon));
            break;
        case SetupCell::Enabled:
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), *fields.enabled);
            break;
        case SetupCell::Caption:
            break;
    }
}

// The inverse of fillCell. It writes through the pointers in fields, so the record changes
// although fields itself is const.
void readCell(GtkWidget* widget, SetupCell cell, const SetupFields& fields) {
    switch (cell) {
        case SetupCell::Label: {
            const char* text = gtk_entry_get_text(GTK_ENTRY(widget));
            if (*text) {
                *fields.label = text;
            } else {
                // Empty text means no label, which is also how fillCell shows a missing one, so an
                // untouched row keeps its state.
                fields.label->reset();
            }
            break;
        }
        case SetupCell::Number:
            // A number still being typed counts as entered.
            gtk_spin_button_update(GTK_SPIN_BUTTON(widget));
            *fields.number = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widget));
            break;
        case SetupCell::Icon:
            *fields.icon = iconTypeOf(gtk_entry_get_text(GTK_ENTRY(widget)));
            break;
        case SetupCell::Enabled:
            *fields.enabled = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget));
            break;
        case SetupCell::Caption:
            break;
    }
}

using CellVisit = void (*)(GtkWidget* widget, SetupCell cell, const SetupFields& fields);

// Visits every value widget of both tables in order; false at the first one missing, before its row's
// other cells are touched.
bool visitSetupRows(GtkWidget* dialog, QorControlPrefs& prefs, CellVisit visit) {
    for (const SetupTable& setup : kSetupTables) {
        for (int index = 0; index < setup.rows; ++index) {
            // Slot 0, the caption's, stays null and is never visited.
            GtkWidget* widgets[std::size(kButtonColumns)] = {};
            for (int column = kConsoleSetupFirstValue; column < setup.columnCount; ++column) {
                widgets[column] =
                    lookup_widget(dialog, setupWidgetName(setup.columns[column].valueName, index).c_str());
                if (!widgets[column]) {
                    // The whole row is looked up before any of it is visited, so a row is handled
                    // entirely or not at all. Rows before it have already been visited.
                    return false;
                }
            }
            const SetupFields fields = setup.fieldsOf(prefs, index);
            for (int column = kConsoleSetupFirstValue; column < setup.columnCount; ++column) {
                visit(widgets[column], setup.columns[column].cell, fields);
            }
        }
    }
    return true;
}

}  // namespace

// Call it once per dialog: a second call would attach and register another set of rows over the
// first.
void buildConsoleSetupTables() {
    if (!g_console_setup_dialog) {
        return;
    }
    for (const SetupTable& setup : kSetupTables) {
        GtkWidget* table = lookup_widget(g_console_setup_dialog, setup.table);
        if (!table) {
            // Tables after a missing one stay without rows. The next fill then finds a widget
            // missing, and the handler returns without running the dialog.
            return;
        }
        gtk_table_resize(GTK_TABLE(table), kConsoleSetupFirstRow + setup.rows, setup.columnCount);
        for (int index = 0; index < setup.rows; ++index) {
            addSetupRow(g_console_setup_dialog, table, setup, index);
        }
    }
}

void on_console_setup_activate(GtkAction*, gpointer) {
    if (!currentPrefs()) {
        return;
    }
    if (!g_console_setup_dialog) {
        g_console_setup_dialog = create_console_setup_dialog();
        // The global must be set first, because the builder works on it and takes no argument.
        buildConsoleSetupTables();
    }
    // Filled at each opening, so edits left in the widgets by a cancelled run are overwritten. The
    // temporary shared pointer keeps the record alive until the whole fill is done.
    if (!visitSetupRows(g_console_setup_dialog, *currentPrefs(), fillCell)) {
        return;
    }
    const gint response = gtk_dialog_run(GTK_DIALOG(g_console_setup_dialog));
    // Hidden, not destroyed, so the rows and their registered names serve the next opening.
    gtk_widget_hide(g_console_setup_dialog);
    if (response == GTK_RESPONSE_OK) {
        // The dialog ran its own main loop, so the record is asked for anew here and not carried
        // over from the fill.
        editCurrentPrefs(
            [](QorControlPrefs& edited) { visitSetupRows(g_console_setup_dialog, edited, readCell); });
    }
}
