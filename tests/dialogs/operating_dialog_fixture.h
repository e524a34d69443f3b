// An operating dialog as its tests take it: built by its builder under a handler recorder (so every
// handler its rows name is recorded instead of run), with the icons' folder searched and the warnings
// of building kept.
#pragma once

#include <gtk/gtk.h>

#include "app/pixmaps.h"
#include "app/widget_lookup.h"
#include "tests/support/dialogs/dialog_dump.h"
#include "tests/support/dialogs/event_senders.h"
#include "tests/support/dialogs/handler_recorder.h"
#include "tests/support/dialogs/signal_connections.h"
#include "tests/support/dialogs/widget_readers.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/warning_catcher.h"

#include <cstdio>
#include <string>
#include <vector>

// Another window of the same kind of test, destroyed with the fixture.
inline GtkWidget* buildRecorded(GtkWidget* (*builder)(), std::vector<GtkWidget*>& built) {
    static const bool pixmapsAdded = (add_pixmap_directory(QOR_PIXMAPS_DIR), true);
    (void)pixmapsAdded;
    built.push_back(builder());
    return built.back();
}

// A name the logic forms from a numbered family's format ("orig%d_x").
inline std::string numberedName(const char* format, int number) {
    char name[64];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

// The text of the label that a form table holds in a cell; "" for none.
inline std::string labelInCell(GtkWidget* table, guint column, guint row) {
    for (GtkWidget* widget : testsupport::widgetAndDescendants(table)) {
        if (widget->parent == table && GTK_IS_LABEL(widget)) {
            const testsupport::TableCell cell = testsupport::tableCellOf(widget);
            if (cell.left == column && cell.top == row) {
                return testsupport::labelTextOf(widget);
            }
        }
    }
    return "";
}

template <GtkWidget* (*Builder)()>
class OperatingDialogTest : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        testsupport::WarningCatcher warnings;
        dialog_ = buildRecorded(Builder, built_);
        buildWarnings_ = warnings.messages();
    }
    void TearDown() override {
        for (GtkWidget* window : built_) {
            gtk_widget_destroy(window);
        }
    }

    GtkWidget* named(const std::string& name) { return lookup_widget(dialog_, name.c_str()); }
    void show() { ASSERT_TRUE(testsupport::showAsBuilt(dialog_)); }
    // The signal table as the window holds it: from the close request's connection, always the first.
    std::vector<testsupport::Connection> connections() {
        const gulong first =
            testsupport::handlerCalling(dialog_, "delete_event", G_CALLBACK(gtk_widget_hide_on_delete));
        EXPECT_NE(first, 0u);
        return testsupport::connectionsFrom(dialog_, first);
    }
    // Keys typed into the field, after its text, as the operator would.
    void typeInto(GtkWidget* field, const std::string& keys) {
        GtkWidget* window = gtk_widget_get_toplevel(field);
        gtk_widget_grab_focus(field);
        gtk_editable_set_position(GTK_EDITABLE(field), -1);
        for (char key : keys) {
            ASSERT_TRUE(testsupport::sendKey(window, gdk_unicode_to_keyval(key)));
        }
    }

    testsupport::HandlerRecorder recorder_;
    GtkWidget* dialog_ = nullptr;
    std::vector<GtkWidget*> built_;
    std::vector<std::string> buildWarnings_;
};
