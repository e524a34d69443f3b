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

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using ImportStep = std::function<void(GtkWidget* dialog)>;

class ImportRunScript {
  public:
    explicit ImportRunScript(std::vector<ImportStep> steps)
        : steps_(std::move(steps)), source_(g_timeout_add(10, tick, this)) {}
    ~ImportRunScript() { g_source_remove(source_); }
    ImportRunScript(const ImportRunScript&) = delete;
    ImportRunScript& operator=(const ImportRunScript&) = delete;

    std::size_t ran() const { return next_; }

  private:
    static constexpr int kRoundsBound = 1000;  // 10 s

    static bool holdsInput(GtkWidget* dialog) {
        GtkWidget* grab = gtk_grab_get_current();
        return dialog && GTK_WIDGET_MAPPED(dialog) && grab && gtk_widget_get_toplevel(grab) == dialog;
    }
    static gboolean tick(gpointer self) {
        auto* script = static_cast<ImportRunScript*>(self);
        GtkWidget* dialog = g_import_draw_tool_dialog;
        if (!holdsInput(dialog)) {
            return TRUE;
        }
        if (script->next_ < script->steps_.size() && script->rounds_ < kRoundsBound) {
            script->steps_[script->next_++](dialog);
            script->rounds_ = 0;
        } else if (++script->rounds_ == kRoundsBound) {
            ADD_FAILURE() << "the dialog still runs after " << script->next_ << " steps";
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        }
        return TRUE;
    }

    std::vector<ImportStep> steps_;
    std::size_t next_ = 0;
    int rounds_ = 0;
    guint source_;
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
