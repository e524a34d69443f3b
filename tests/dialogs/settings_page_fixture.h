// What the tests of one settings page share: the page's frames and their titles, the frame a widget
// sits in, the widget in a table's cell, and spin buttons driven as the user drives them (arrow and page
// keys, typing and Return).
#pragma once

#include "tests/dialogs/settings_dialog_fixture.h"
#include "tests/support/dialogs/widget_readers.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/saved_picture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <string>
#include <vector>

namespace settings_page {

// The frames packed in a page's box, in order.
inline std::vector<GtkWidget*> framesOf(GtkWidget* page) {
    std::vector<GtkWidget*> frames;
    GList* children = gtk_container_get_children(GTK_CONTAINER(page));
    for (GList* child = children; child; child = child->next) {
        if (GTK_IS_FRAME(child->data)) {
            frames.push_back(GTK_WIDGET(child->data));
        }
    }
    g_list_free(children);
    return frames;
}

// The spin buttons inside a widget, in tree order.
inline std::vector<GtkWidget*> spinButtonsIn(GtkWidget* widget) {
    std::vector<GtkWidget*> spins;
    for (GtkWidget* inside : testsupport::widgetAndDescendants(widget)) {
        if (GTK_IS_SPIN_BUTTON(inside)) {
            spins.push_back(inside);
        }
    }
    return spins;
}

inline std::string frameTitle(GtkWidget* frame) {
    return testsupport::labelTextOf(gtk_frame_get_label_widget(GTK_FRAME(frame)));
}

// The title of the frame the widget sits in; "" outside every frame.
inline std::string titleAround(GtkWidget* widget) {
    for (GtkWidget* up = widget; up; up = up->parent) {
        if (GTK_IS_FRAME(up)) {
            return frameTitle(up);
        }
    }
    return "";
}

// The child of the table whose cell starts at (left, top); none when that cell is empty.
inline GtkWidget* cellAt(GtkWidget* table, guint left, guint top) {
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(table));
    for (GList* child = children; child && !found; child = child->next) {
        const testsupport::TableCell cell = testsupport::tableCellOf(GTK_WIDGET(child->data));
        if (cell.left == left && cell.top == top) {
            found = GTK_WIDGET(child->data);
        }
    }
    g_list_free(children);
    return found;
}

using testsupport::isActive;

// A spin button moved by one key from a value, and (where given) the text it then shows.
struct KeyStep {
    const char* name;
    double from;
    guint key;
    double to;
    const char* shown = nullptr;
};

// A text typed into an emptied field and committed with Return.
struct TypedValue {
    const char* name;
    const char* typed;
    double committed;
};

}  // namespace settings_page

class SettingsPageTest : public SettingsDialogTest {
  protected:
    GtkSpinButton* spin(const std::string& name) { return GTK_SPIN_BUTTON(named(name)); }
    double valueOf(const std::string& name) { return gtk_spin_button_get_value(spin(name)); }
    const char* textOf(const std::string& name) { return gtk_entry_get_text(GTK_ENTRY(named(name))); }

    // Shows the notebook page that holds the widget, so that it is realized and takes keys.
    void showPageOf(const std::string& name) {
        GtkWidget* page = named(name);
        while (page && page->parent != named("notebook")) {
            page = page->parent;
        }
        ASSERT_TRUE(page) << name;
        GtkNotebook* notebook = GTK_NOTEBOOK(named("notebook"));
        gtk_notebook_set_current_page(notebook, gtk_notebook_page_num(notebook, page));
        EXPECT_TRUE(testsupport::pumpUntil(
            [&] { return GTK_WIDGET_REALIZED(named(name)) && !gtk_events_pending(); }));
    }
    // Focuses the field, on its page, and puts the cursor after its text.
    void focusAtEnd(const std::string& name) {
        showPageOf(name);
        gtk_widget_grab_focus(named(name));
        gtk_editable_set_position(GTK_EDITABLE(named(name)), -1);
    }
    // Each case from its value by its key; the dialog must be shown.
    void expectKeySteps(const std::vector<settings_page::KeyStep>& steps) {
        for (const settings_page::KeyStep& step : steps) {
            SCOPED_TRACE(step.name);
            gtk_spin_button_set_value(spin(step.name), step.from);
            focusAtEnd(step.name);
            ASSERT_TRUE(testsupport::sendKey(dialog_, step.key));
            EXPECT_NEAR(valueOf(step.name), step.to, 1e-9);
            if (step.shown) {
                EXPECT_STREQ(textOf(step.name), step.shown);
            }
        }
    }
    // Each case typed into its emptied field and committed; the dialog must be shown.
    void expectTypedValues(const std::vector<settings_page::TypedValue>& values) {
        for (const settings_page::TypedValue& value : values) {
            SCOPED_TRACE(value.name);
            gtk_editable_delete_text(GTK_EDITABLE(named(value.name)), 0, -1);
            focusAtEnd(value.name);
            type(value.typed);
            ASSERT_TRUE(testsupport::sendKey(dialog_, GDK_Return));
            EXPECT_EQ(valueOf(value.name), value.committed);
        }
    }
    // Shows the page on the whole screen and saves it screen by screen, scrolled from its top to its
    // bottom, as artifacts/layouts/<base><n>.png; how many screens it took. The notebook gives every
    // page the height of its tallest, so the screens stop where this page's content ends.
    int savePageScreens(int page, const std::string& base) {
        gtk_window_resize(GTK_WINDOW(dialog_), 1280, 1024);
        show();
        GtkNotebook* notebook = GTK_NOTEBOOK(named("notebook"));
        gtk_notebook_set_current_page(notebook, page);
        EXPECT_TRUE(testsupport::pumpUntil([] { return !gtk_events_pending(); }));
        GtkWidget* shown = gtk_notebook_get_nth_page(notebook, page);
        GtkAdjustment* scroll =
            gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(named("scrolledwindow2")));
        const double bottom =
            std::min<double>(scroll->upper, shown->allocation.y + shown->requisition.height);
        const std::string folder = testsupport::artifactPath("layouts");
        std::filesystem::create_directories(folder);
        int screens = 0;
        for (double top = 0;; top += scroll->page_size) {
            gtk_adjustment_set_value(scroll, std::min(top, scroll->upper - scroll->page_size));
            EXPECT_TRUE(testsupport::pumpUntil([] { return !gtk_events_pending(); }));
            const std::string file = folder + "/" + base + std::to_string(++screens) + ".png";
            EXPECT_TRUE(testsupport::savePicture(dialog_, file));
            if (top + scroll->page_size >= bottom) {
                return screens;
            }
        }
    }
    // The lines of the whole dialog's dump for the page's widgets and its tab, saved as
    // artifacts/layouts/<file>.
    std::string savePageDump(const char* root, const char* tab, const std::string& file) {
        std::set<std::string> onPage = {tab};
        for (GtkWidget* widget : testsupport::widgetAndDescendants(named(root))) {
            onPage.insert(testsupport::widgetName(widget));
        }
        std::istringstream dump(testsupport::dumpDialog(dialog_));
        std::ostringstream pageLines;
        for (std::string line; std::getline(dump, line);) {
            if (onPage.count(line.substr(0, line.find('\t')))) {
                pageLines << line << '\n';
            }
        }
        const std::string folder = testsupport::artifactPath("layouts");
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/" + file) << pageLines.str();
        return pageLines.str();
    }
    // Letters typed after a field's text leave it as it was.
    void expectLettersRefused(const std::string& name) {
        const std::string before = textOf(name);
        focusAtEnd(name);
        type("ab");
        EXPECT_EQ(textOf(name), before) << name;
    }
};
