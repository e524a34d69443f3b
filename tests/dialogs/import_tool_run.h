// The pen-to-tool dialog's tests: the real main window, the dialog opened from its menu item and run
// modally while a script of steps acts as the operator, one step for each run of the dialog (a step
// ends its run with a button, a key or the window's close). A step waits until the dialog holds the
// input again, so file choosers and messages in between are the prompt robot's.
#pragma once

#include <gtk/gtk.h>

#include "app/ui_value_gtk.h"
#include "app/widget_lookup.h"
#include "config/import_tool_table.h"
#include "dialogs/dialog_registry.h"
#include "tests/dialogs/main_window_command_fixture.h"
#include "tests/support/dialogs/dialog_run_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using ImportStep = testsupport::DialogStep;

class ImportRunScript : public testsupport::DialogRunScript {
  public:
    explicit ImportRunScript(std::vector<ImportStep> steps)
        : DialogRunScript(g_import_draw_tool_dialog, std::move(steps)) {}
};

// A widget of table row i.
inline GtkWidget* rowWidget(GtkWidget* dialog, const char* format, int i) {
    char name[64];
    std::snprintf(name, sizeof name, format, i);
    return lookup_widget(dialog, name);
}

inline std::string shownText(GtkWidget* dialog, const char* format, int i) {
    return gtk_entry_get_text(GTK_ENTRY(rowWidget(dialog, format, i)));
}

inline void setSpin(GtkWidget* dialog, const char* format, int i, double value) {
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(rowWidget(dialog, format, i)), value);
}

inline std::string comboText(GtkWidget* dialog, int i) {
    gchar* text = gtk_combo_box_get_active_text(GTK_COMBO_BOX(rowWidget(dialog, "combobox%d", i)));
    std::string shown = text ? text : "";
    g_free(text);
    return shown;
}

inline void press(GtkWidget* dialog, const char* button) {
    gtk_button_clicked(GTK_BUTTON(lookup_widget(dialog, button)));
}

// A row as one line: active pen tool comp_side depth n_pass adv_speed desc_speed fill.
inline std::string rowText(const ImportToolRow& r) {
    char text[160];
    std::snprintf(text, sizeof text, "%d %d %d %d %g %d %g %g %d", r.active, r.pen_nr, r.tool_nr, r.comp_side,
                  r.depth, r.n_pass, r.adv_speed, r.desc_speed, r.fill);
    return text;
}

inline std::vector<std::string> rowsText(const ImportToolTable& table) {
    std::vector<std::string> rows;
    for (const ImportToolRow& row : table.rows) {
        rows.push_back(rowText(row));
    }
    return rows;
}

class ImportToolDialogGui : public MainWindowCommandTest {
  protected:
    // As main does: the value bindings fill and read GTK widgets.
    void SetUp() override {
        MainWindowCommandTest::SetUp();
        installGtkUIValueHandlers();
    }
    void TearDown() override {
        if (g_import_draw_tool_dialog) {
            gtk_widget_destroy(g_import_draw_tool_dialog);
            g_import_draw_tool_dialog = nullptr;
        }
        MainWindowCommandTest::TearDown();
    }
    ImportToolTable& table() { return *prefs_->import_tool_table; }
    // Opens the dialog from its menu item while the steps act, one for each run of it; how many ran.
    std::size_t runDialog(std::vector<ImportStep> steps) {
        ImportRunScript script(std::move(steps));
        activateItem("tool_convertion");
        EXPECT_FALSE(g_import_draw_tool_dialog && GTK_WIDGET_VISIBLE(g_import_draw_tool_dialog));
        return script.ran();
    }
};
