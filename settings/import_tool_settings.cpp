#include "settings/import_tool_settings.h"

#include "app/message_window.h"
#include "app/ui_value_row.h"
#include "app/widget_lookup.h"
#include "commands/file_prompt.h"
#include "config/qorcontrol_prefs.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/dialog_registry.h"
#include "dialogs/import_draw_tool_dialog.h"

#include <cfloat>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>

namespace {

constexpr int kImportRows = ImportToolTable::kRows;
// What Save Table... and Load File... answer: their handlers have done their work, the dialog stays.
constexpr gint kImportFileButtonResponse = 0;

// The compensation combo's items in order: NONE, LEFT, RIGHT, OUTSIDE, INSIDE.
constexpr int kCompSideOfItem[] = {0, -1, 1, 2, -2};

int compItemOf(int compSide) {
    for (int item = 1; item < int(std::size(kCompSideOfItem)); ++item) {
        if (kCompSideOfItem[item] == compSide) {
            return item;
        }
    }
    return 0;
}

int compSideOfItem(int item) {
    return item > 0 && item < int(std::size(kCompSideOfItem)) ? kCompSideOfItem[item] : 0;
}

bool prefsHaveImportTable() {
    const std::shared_ptr<const QorControlPrefs> prefs = currentPrefs();
    return prefs && prefs->import_tool_table;
}

// A copy of the pen-to-tool table the preferences hold now, or none.
std::unique_ptr<ImportToolTable> prefsImportTableCopy() {
    const std::shared_ptr<const QorControlPrefs> prefs = currentPrefs();
    return prefs && prefs->import_tool_table ? std::make_unique<ImportToolTable>(*prefs->import_tool_table)
                                             : nullptr;
}

// A family row binding widget i to the field of table row i (stride bytes apart); no limits of its
// own, since the spin buttons' ranges apply.
UIValue importBinding(UIValueKind kind, const char* name, void* field, int stride) {
    UIValue row = boundUIValue(kind, name, field, -FLT_MAX, FLT_MAX);
    row.first = 0;
    row.last = kImportRows;
    row.stride = static_cast<int16_t>(stride);
    return row;
}

const char* importText(const char* text) {
    return catalogueText(kTextDomain, text);
}

// The bindings point at table's rows and at the combo indexes, which stand in for the rows'
// compensation sides while the dialog is filled or read.
void syncImportTable(ImportToolTable& table, bool fill) {
    ImportToolRow* rows = table.rows;
    constexpr int kRowBytes = sizeof(ImportToolRow);
    int compItems[kImportRows] = {};
    UIValue bindings[] = {
        importBinding(kUIBool, "enable_%d_checkbutton", &rows[0].active, kRowBytes),
        importBinding(kUIInt, "pen_nr_%d_spinbutton", &rows[0].pen_nr, kRowBytes),
        importBinding(kUIInt, "tool_nr_%d_spinbutton", &rows[0].tool_nr, kRowBytes),
        importBinding(kUIInt, "combobox%d", compItems, sizeof(int)),
        importBinding(kUIDouble, "depth_%d_spinbutton", &rows[0].depth, kRowBytes),
        importBinding(kUIInt, "n_pass_%d_spinbutton", &rows[0].n_pass, kRowBytes),
        importBinding(kUIDouble, "adv_speed_%d_spinbutton", &rows[0].adv_speed, kRowBytes),
        importBinding(kUIDouble, "desc_speed_%d_spinbutton", &rows[0].desc_speed, kRowBytes),
        importBinding(kUIBool, "fill_%d_checkbutton", &rows[0].fill, kRowBytes),
        UIValue{},
    };
    if (fill) {
        for (int i = 0; i < kImportRows; ++i) {
            compItems[i] = compItemOf(rows[i].comp_side);
        }
        fillUIValues(g_import_draw_tool_dialog, bindings, int(std::size(bindings)));
        return;
    }
    readUIValues(g_import_draw_tool_dialog, bindings, int(std::size(bindings)));
    for (int i = 0; i < kImportRows; ++i) {
        rows[i].comp_side = compSideOfItem(compItems[i]);
    }
}

}  // namespace

// The table the preferences hold now (Load replaces it): filled from a copy, read back into the
// record through an edit, since imports on other threads read the published one.
void syncImportToolDialog(bool fill) {
    if (!g_import_draw_tool_dialog) {
        return;
    }
    if (fill) {
        if (const std::unique_ptr<ImportToolTable> shown = prefsImportTableCopy()) {
            syncImportTable(*shown, true);
        }
        return;
    }
    editCurrentPrefs([](QorControlPrefs& edited) {
        if (edited.import_tool_table) {
            syncImportTable(*edited.import_tool_table, false);
        }
    });
}

void on_tool_convertion_activate(GtkAction*, gpointer) {
    if (!g_import_draw_tool_dialog) {
        g_import_draw_tool_dialog = create_import_draw_tool_dialog();
        GtkWidget* units = lookup_widget(g_import_draw_tool_dialog, "units");
        if (units && currentPrefs()) {
            gtk_label_set_text(GTK_LABEL(units), currentPrefs()->lengthUnitName());
        }
    }
    if (!prefsHaveImportTable()) {
        return;
    }
    syncImportToolDialog(true);
    // Save and Load answer 0 and keep the dialog open. Anything else ends it, and only OK keeps the
    // rows: Escape and the title bar's close button cancel, as the Cancel button does.
    gint response = kImportFileButtonResponse;
    while (response == kImportFileButtonResponse) {
        response = gtk_dialog_run(GTK_DIALOG(g_import_draw_tool_dialog));
    }
    if (response == GTK_RESPONSE_OK) {
        syncImportToolDialog(false);
    }
    gtk_widget_hide(g_import_draw_tool_dialog);
}

// The loaded table replaces the preferences' at once and belongs to them from now on.
void on_import_draw_tool_load_button_clicked(GtkButton*, gpointer) {
    const char* path = askFileName("Load Import Tool Mapping File ?", "*.qct", true, "*");
    if (!path || !currentPrefs()) {
        return;
    }
    std::unique_ptr<ImportToolTable> loaded(ImportToolTable::loadFile(path));
    if (!loaded) {
        showMessage(importText("Error loading table from file"), false, true, false);
        return;
    }
    editCurrentPrefs([&loaded](QorControlPrefs& edited) { edited.import_tool_table = std::move(loaded); });
    syncImportToolDialog(true);
}

// The file holds what the dialog shows, so the dialog is read back into the table first.
void on_import_draw_tool_save_button_clicked(GtkButton*, gpointer) {
    const char* chosen = askFileName("Save to Tool Mapping File ?", "*.qct", false, "*");
    if (!chosen || !prefsHaveImportTable()) {
        return;
    }
    const std::string path = chosen;
    syncImportToolDialog(false);
    const std::unique_ptr<ImportToolTable> saved = prefsImportTableCopy();
    if (!saved || !ImportToolTable::saveFile(saved.get(), path.c_str())) {
        showMessage(importText("Error saving table to file"), false, true, false);
    }
}

void on_use_2d_drawing_import_tool_table_activate(GtkAction* action, gpointer) {
    if (currentPrefs() && GTK_IS_TOGGLE_ACTION(action)) {
        const bool enabled = gtk_toggle_action_get_active(GTK_TOGGLE_ACTION(action));
        // A drawing import on a worker reads the switch: published whole.
        editCurrentPrefs([enabled](QorControlPrefs& edited) { edited.import_tool_table_enabled = enabled; });
    }
}
