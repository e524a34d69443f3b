// Named widgets: found from any widget of their window, popups included, never in another window, and
// kept alive by their registration until the window goes.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "app/widget_lookup.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/warning_catcher.h"

namespace {

// Builds small windows that are not shown, registers their widgets by name on the toplevel, and
// checks what a lookup starting at one widget returns. The two helpers make the widget trees, and
// each test destroys the windows it made. A popup lies outside the main window's tree, so its link
// to a button or entry there is what lets a lookup reach the names. Lifetimes are watched through
// weak references, which keep nothing alive themselves.
class WidgetLookupGui : public testsupport::GuiTest {};

// A window holding a box with a button and an entry, each registered under its name.
GtkWidget* windowWithButton(GtkWidget** button, GtkWidget** entry) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* box = gtk_vbox_new(FALSE, 0);
    *button = gtk_button_new();
    *entry = gtk_entry_new();
    gtk_container_add(GTK_CONTAINER(window), box);
    gtk_box_pack_start_defaults(GTK_BOX(box), *button);
    gtk_box_pack_start_defaults(GTK_BOX(box), *entry);
    // The window goes into its own table, so "main_window" can be looked up from inside it like
    // any other name.
    registerWidget(window, window, "main_window");
    registerWidget(window, *button, "menu_button");
    registerWidget(window, *entry, "name_entry");
    return window;
}

// The menu is not packed into any window of the test; the caller must link it to one for lookups
// to leave it.
GtkWidget* menuWithItem(GtkWidget** item) {
    GtkWidget* menu = gtk_menu_new();
    *item = gtk_menu_item_new_with_label("Open");
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), *item);
    return menu;
}

// Weak-reference callback: the flag passed as data must outlive the watched object.
void noteGone(gpointer gone, GObject*) {
    *static_cast<bool*>(gone) = true;
}

TEST_F(WidgetLookupGui, APopupsWidgetsFindTheirWindowsNames) {
    GtkWidget *button, *entry, *attached_item, *keyed_item;
    GtkWidget* window = windowWithButton(&button, &entry);

    GtkWidget* attached = menuWithItem(&attached_item);
    gtk_menu_attach_to_widget(GTK_MENU(attached), button, nullptr);
    // Registered on the window, not on the menu, so the other popups find this item too.
    registerWidget(window, attached_item, "open_item");

    GtkWidget* keyed = menuWithItem(&keyed_item);  // a menu attached to nothing
    // The key stores a bare pointer and takes no reference to the button.
    g_object_set_data(G_OBJECT(keyed), "GladeParentKey", button);

    GtkWidget* popup = gtk_window_new(GTK_WINDOW_POPUP);  // a combo's list, say
    GtkWidget* popup_entry = gtk_entry_new();
    gtk_container_add(GTK_CONTAINER(popup), popup_entry);
    g_object_set_data(G_OBJECT(popup), "GladeParentKey", entry);

    // Each start takes another way out: attached_item by the menu's attachment, keyed_item by the
    // menu's key, and popup_entry by popup, its key to entry, then box and window.
    for (GtkWidget* inside : {attached_item, keyed_item, popup_entry}) {
        EXPECT_EQ(lookup_widget(inside, "menu_button"), button);
        EXPECT_EQ(lookup_widget(inside, "open_item"), attached_item);
        EXPECT_EQ(lookup_widget(inside, "main_window"), window);
    }
    // The keyed popups go first, while the widgets their keys point to still exist.
    gtk_widget_destroy(popup);
    gtk_widget_destroy(keyed);
    gtk_widget_destroy(window);
}

// Both windows use the same names, so a lookup that strayed would return the other window's widget
// and fail the comparison.
TEST_F(WidgetLookupGui, ANameIsFoundInTheWindowOfTheWidgetPassed) {
    GtkWidget *button1, *entry1, *button2, *entry2;
    GtkWidget* first = windowWithButton(&button1, &entry1);
    GtkWidget* second = windowWithButton(&button2, &entry2);
    EXPECT_EQ(lookup_widget(button1, "name_entry"), entry1);
    EXPECT_EQ(lookup_widget(button2, "name_entry"), entry2);
    EXPECT_EQ(lookup_widget(second, "menu_button"), button2);
    gtk_widget_destroy(first);
    gtk_widget_destroy(second);
}

TEST_F(WidgetLookupGui, AnUnknownNameGivesNoneAndAWarning) {
    GtkWidget *button, *entry;
    GtkWidget* window = windowWithButton(&button, &entry);
    testsupport::WarningCatcher warnings;
    EXPECT_EQ(lookup_widget(entry, "nope"), nullptr);
    // With no widget to start from, the result is also null and the warning still carries the
    // name.
    EXPECT_EQ(lookup_widget(nullptr, "name_entry"), nullptr);
    EXPECT_EQ(warnings.messages(),
              (std::vector<std::string>{"Widget not found: nope", "Widget not found: name_entry"}));
    gtk_widget_destroy(window);
}

TEST_F(WidgetLookupGui, ARegistrationKeepsItsObjectUntilTheWindowGoes) {
    GtkWidget *button, *entry;
    GtkWidget* window = windowWithButton(&button, &entry);
    GtkTooltips* tooltips = gtk_tooltips_new();
    registerWidget(window, tooltips, "tooltips");
    bool window_gone = false, entry_gone = false, tooltips_gone = false;
    g_object_weak_ref(G_OBJECT(window), noteGone, &window_gone);
    g_object_weak_ref(G_OBJECT(entry), noteGone, &entry_gone);
    g_object_weak_ref(G_OBJECT(tooltips), noteGone, &tooltips_gone);

    // The box drops its reference here, so only the registration's is left to keep the entry
    // alive.
    gtk_container_remove(GTK_CONTAINER(entry->parent), entry);
    EXPECT_FALSE(entry_gone);
    // GtkTooltips is not a widget, so the pointers are compared untyped.
    EXPECT_EQ(static_cast<gpointer>(lookup_widget(button, "tooltips")), static_cast<gpointer>(tooltips));

    gtk_widget_destroy(window);
    EXPECT_TRUE(window_gone);  // registered on itself without a reference
    // The entry had already left the window's tree, so it goes by the release of its registration,
    // not by the destruction of children.
    EXPECT_TRUE(entry_gone);
    EXPECT_TRUE(tooltips_gone);
}

}  // namespace
