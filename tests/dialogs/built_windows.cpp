/*
 * Builds windows through their creators, keeps each in built_ until TearDown destroys them, and
 * offers checks on what a built window registered, recorded or bound to a key. A test calls build
 * first, then reads the tree or sends keys, and compares the handlers that recorder_ collected
 * meanwhile.
 */
#include "tests/dialogs/built_windows.h"

#include <gtest/gtest.h>

#include "app/pixmaps.h"
#include "app/widget_lookup.h"
#include "tests/support/dialogs/dialog_dump.h"
#include "tests/support/dialogs/event_senders.h"
#include "tests/support/dialogs/widget_readers.h"

void BuiltWindowsTest::SetUp() {
    GuiTest::SetUp();
    // The static is initialised once in the process, so the directory is added by the first test's
    // SetUp and not again by later ones.
    static const bool pixmapsAdded = (add_pixmap_directory(QOR_PIXMAPS_DIR), true);
    (void)pixmapsAdded;
}

void BuiltWindowsTest::TearDown() {
    for (GtkWidget* window : built_) {
        gtk_widget_destroy(window);
    }
}

GtkWidget* BuiltWindowsTest::build(WindowCreator create) {
    GtkWidget* window = create();
    built_.push_back(window);
    return window;
}

GtkWidget* BuiltWindowsTest::named(GtkWidget* window, const char* name) {
    return lookup_widget(window, name);
}

std::vector<std::string> BuiltWindowsTest::handlersSince(std::size_t first) const {
    std::vector<std::string> names;
    const std::vector<testsupport::HandlerCall>& calls = recorder_.calls();
    for (std::size_t i = first; i < calls.size(); ++i) {
        names.push_back(calls[i].handler);
    }
    return names;
}

bool BuiltWindowsTest::showAndPress(GtkWidget* window, guint keyval, guint modifiers) {
    return testsupport::showAsBuilt(window) && testsupport::sendKey(window, keyval, modifiers);
}

void expectRegisteredAsThemselves(GtkWidget* window, const std::vector<const char*>& names) {
    for (const char* name : names) {
        // Read straight from the window's own data, so a name registered elsewhere in the tree
        // does not pass here.
        GtkWidget* widget = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(window), name));
        ASSERT_TRUE(widget && GTK_IS_WIDGET(widget)) << name;
        EXPECT_EQ(testsupport::widgetName(widget), name);
        EXPECT_EQ(gtk_widget_get_toplevel(widget), window) << name;
        EXPECT_EQ(lookup_widget(widget, name), widget) << name;
    }
}

int acceleratorsFor(GtkWidget* window, guint keyval) {
    GSList* groups = gtk_accel_groups_from_object(G_OBJECT(window));
    if (!groups) {
        return -1;
    }
    guint count = 0;
    // Only the first group is asked; 0 means a group without that key, unlike the -1 above.
    gtk_accel_group_query(GTK_ACCEL_GROUP(groups->data), keyval, GdkModifierType(0), &count);
    return int(count);
}
