// What the binding tests of the I/O, alarm, axis, interface and measuring pages share: the real settings
// dialog with fresh default preferences, those pages' tables filled into it and applied back, the live
// widgets set and read by name, and the cases of one page as a table of set-up, edit and expectations.
#pragma once

#include "settings/settings_binding_pages.h"
#include "tests/dialogs/settings_dialog_fixture.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/saved_picture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace bind_io_test {

// The tables of the five pages, in the order the dialog walks them.
inline std::vector<const BindingTable*> boundPages() {
    return {&inputOutputBindings(), &alarmSensorBindings(), &axisParameterBindings(),
            &interfaceBoardBindings(), &measuringBindings()};
}

}  // namespace bind_io_test

class BindPagesTest : public SettingsDialogTest {
  public:
    // The dialog opened on the preferences: every row of the five pages shown.
    void open() {
        for (const BindingTable* rows : bind_io_test::boundPages()) {
            fillBindings(dialog_, *prefs_, *rows);
        }
    }
    void apply() {
        for (const BindingTable* rows : bind_io_test::boundPages()) {
            applyBindings(dialog_, *prefs_, *rows);
        }
    }

    GtkSpinButton* spin(const std::string& name) { return GTK_SPIN_BUTTON(named(name)); }
    void setSpin(const std::string& name, double value) { gtk_spin_button_set_value(spin(name), value); }
    double spinValue(const std::string& name) { return gtk_spin_button_get_value(spin(name)); }
    void setActive(const std::string& name, bool active) {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(named(name)), active);
    }
    bool isActive(const std::string& name) {
        return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(named(name)));
    }
    void setText(const std::string& name, const std::string& text) {
        gtk_entry_set_text(GTK_ENTRY(named(name)), text.c_str());
    }
    std::string textOf(const std::string& name) { return gtk_entry_get_text(GTK_ENTRY(named(name))); }

  protected:
    // Shows the page, its widget scrolled into view, and saves the window as artifacts/<file>.
    void saveScreenshot(const char* pageRoot, const char* inView, const std::string& file) {
        if (!GTK_WIDGET_MAPPED(dialog_)) {
            gtk_window_resize(GTK_WINDOW(dialog_), 1280, 1024);
            show();
        }
        GtkNotebook* notebook = GTK_NOTEBOOK(named("notebook"));
        gtk_notebook_set_current_page(notebook, gtk_notebook_page_num(notebook, named(pageRoot)));
        EXPECT_TRUE(testsupport::pumpUntil([] { return !gtk_events_pending(); }));
        GtkAdjustment* scroll =
            gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(named("scrolledwindow2")));
        gint top = 0;
        gtk_widget_translate_coordinates(named(inView), named(pageRoot), 0, 0, nullptr, &top);
        gtk_adjustment_set_value(scroll, std::min<double>(top, scroll->upper - scroll->page_size));
        EXPECT_TRUE(testsupport::pumpUntil([] { return !gtk_events_pending(); }));
        EXPECT_TRUE(testsupport::savePicture(dialog_, testsupport::artifactPath(file)));
    }

  public:
    // One case of a page: the preferences before the dialog opens, the edits on the open dialog, what
    // apply stores, and what the dialog shows when it opens again.
    struct Case {
        const char* name;
        std::function<void(QorControlPrefs&)> stored;
        std::function<void(BindPagesTest&)> edit;
        std::function<void(const QorControlPrefs&)> expectStored;
        std::function<void(BindPagesTest&)> expectShown;
    };

    // Each case on fresh default preferences: open, edit, apply, check, open again, check.
    void runCases(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            testsupport::ScopedPrefs fresh;
            prefs_ = &*fresh;
            if (c.stored) {
                c.stored(*fresh);
            }
            open();
            if (c.edit) {
                c.edit(*this);
            }
            apply();
            if (c.expectStored) {
                c.expectStored(*fresh);
            }
            open();
            if (c.expectShown) {
                c.expectShown(*this);
            }
            prefs_ = &*ownPrefs_;
        }
    }

  protected:
    testsupport::ScopedPrefs ownPrefs_;
    QorControlPrefs* prefs_ = &*ownPrefs_;  // the record the dialog opens on
};
