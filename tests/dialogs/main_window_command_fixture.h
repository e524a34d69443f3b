// The real main window on the screen for tests of commands that open dialogs: built and shown as main
// does, over default preferences, with the program log caught; its actions are activated as the
// operator's menu items and keys activate them.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/main_window.h"
#include "app/pixmaps.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/dialogs/dialog_dump.h"
#include "tests/support/dialogs/signal_connections.h"
#include "tests/support/dialogs/widget_readers.h"
#include "tests/support/gui/gui_session.h"

// A named widget of a built window as its layout describes it: its kind, its parent and its text (a
// label's, or a button's caption; "" for none).
struct PlacedWidget {
    const char* name;
    GType (*type)();
    const char* parent;
    const char* text;
};

// Checks the widget window registers under w.name against w; the widget, or none when there is none.
inline GtkWidget* expectPlaced(GtkWidget* window, const PlacedWidget& w) {
    SCOPED_TRACE(w.name);
    GtkWidget* widget = lookup_widget(window, w.name);
    EXPECT_TRUE(widget);
    if (widget) {
        EXPECT_EQ(G_OBJECT_TYPE(widget), w.type());
        EXPECT_EQ(testsupport::widgetName(widget->parent), w.parent);
        if (*w.text) {
            EXPECT_EQ(
                GTK_IS_LABEL(widget) ? testsupport::labelTextOf(widget) : testsupport::captionOf(widget),
                w.text);
        }
    }
    return widget;
}

// A window whose close request only hides it: GTK's hide that answers the event, so the request never
// goes on to destroy a window a global holds.
inline bool closeOnlyHides(GtkWidget* window) {
    return testsupport::handlerCalling(window, "delete_event", G_CALLBACK(gtk_widget_hide_on_delete)) != 0 &&
           testsupport::handlerCalling(window, "delete_event", G_CALLBACK(gtk_widget_hide)) == 0;
}

class MainWindowCommandTest : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        static const bool pixmapsAdded = (add_pixmap_directory(QOR_PIXMAPS_DIR), true);
        (void)pixmapsAdded;
        prefs_->limit_min = {0, 0, 0};
        prefs_->limit_max = {1000, 500, 0};
        window_ = create_main_window();
        g_main_window = window_;
        ASSERT_TRUE(testsupport::showAsBuilt(window_));
    }
    void TearDown() override {
        gtk_widget_destroy(window_);
        g_main_window = nullptr;
    }
    // The menu item called name, activated as the operator's click does.
    void activateItem(const char* name) {
        gtk_menu_item_activate(GTK_MENU_ITEM(lookup_widget(window_, name)));
    }

    testsupport::ScopedLog log_;
    testsupport::ScopedPrefs prefs_;
    GtkWidget* window_ = nullptr;
};
