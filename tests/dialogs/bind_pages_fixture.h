// The bindings of the General Setup, Table Dimensions, Tool Parameters, Dynamics and Interpolation pages
// on the real settings dialog: a case presets the preferences, opens the dialog (fill), sets the live
// widgets as the operator would, applies, checks the keys, opens the dialog again and reads the widgets
// back.
#pragma once

#include "settings/settings_binding_pages.h"
#include "tests/dialogs/settings_page_fixture.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/gui/saved_picture.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bind_pages {

using P = QorControlPrefs;

// These pages' tables, in the order apply walks them.
inline std::vector<const BindingTable*> tables() {
    return {&generalSetupBindings(), &tableDimensionsBindings(), &toolParameterBindings(),
            &dynamicsBindings()};
}

// A widget's value: a spin button's number, a toggle's state (0 or 1), an entry's text.
struct WidgetValue {
    const char* name;
    double number = 0;
    const char* text = nullptr;
};

struct BindCase {
    const char* title;
    std::function<void(P&)> preset;      // the stored record before the dialog opens
    std::vector<WidgetValue> edits;      // what the operator sets
    std::function<void(const P&)> keys;  // the record after apply
    std::vector<WidgetValue> shown;      // the widgets on the next opening
};

}  // namespace bind_pages

class SettingsBindTest : public SettingsPageTest {
  protected:
    void fill(QorControlPrefs& prefs) {
        for (const BindingTable* table : bind_pages::tables()) {
            fillBindings(dialog_, prefs, *table);
        }
    }
    void apply(QorControlPrefs& prefs) {
        for (const BindingTable* table : bind_pages::tables()) {
            applyBindings(dialog_, prefs, *table);
        }
    }

    void set(const bind_pages::WidgetValue& value) {
        GtkWidget* widget = named(value.name);
        ASSERT_TRUE(widget) << value.name;
        if (GTK_IS_SPIN_BUTTON(widget)) {
            gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget), value.number);
        } else if (GTK_IS_TOGGLE_BUTTON(widget)) {
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), value.number != 0);
        } else {
            gtk_entry_set_text(GTK_ENTRY(widget), value.text);
        }
    }
    void expectShown(const bind_pages::WidgetValue& value) {
        GtkWidget* widget = named(value.name);
        ASSERT_TRUE(widget) << value.name;
        if (GTK_IS_SPIN_BUTTON(widget)) {
            EXPECT_NEAR(gtk_spin_button_get_value(GTK_SPIN_BUTTON(widget)), value.number, 1e-9) << value.name;
        } else if (GTK_IS_TOGGLE_BUTTON(widget)) {
            EXPECT_EQ(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget)), value.number != 0)
                << value.name;
        } else {
            EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(widget)), value.text) << value.name;
        }
    }

    // Each case on fresh default preferences: preset, open, edit, apply, check, open again, read back.
    void runCases(const std::vector<bind_pages::BindCase>& cases) {
        for (const bind_pages::BindCase& c : cases) {
            SCOPED_TRACE(c.title);
            testsupport::ScopedPrefs prefs;
            if (c.preset) {
                c.preset(*prefs);
            }
            fill(*prefs);
            for (const bind_pages::WidgetValue& edit : c.edits) {
                set(edit);
            }
            apply(*prefs);
            c.keys(*prefs);
            fill(*prefs);
            for (const bind_pages::WidgetValue& shown : c.shown) {
                expectShown(shown);
            }
        }
    }

    // The pages filled from the defaults, each as its settings_dialog_<page>.png in the artifacts.
    void savePageImages(const std::vector<std::pair<int, const char*>>& pages) {
        testsupport::ScopedPrefs prefs;
        fill(*prefs);
        gtk_window_resize(GTK_WINDOW(dialog_), 1280, 1024);
        show();
        for (const auto& [page, file] : pages) {
            gtk_notebook_set_current_page(GTK_NOTEBOOK(named("notebook")), page);
            EXPECT_TRUE(testsupport::pumpUntil([] { return !gtk_events_pending(); }));
            EXPECT_TRUE(testsupport::savePicture(dialog_, testsupport::artifactPath(file)));
        }
    }
};
