/*
 * Builds the ground the display tests run on and takes it down again. SetUp installs the GTK value
 * handlers and puts a recording controller in g_controller; standIn swaps a small window into a
 * global and notes the old value, and TearDown undoes both. The read helpers find a widget by the
 * name under which the window stores it as object data.
 */
#include "tests/app/coordinate_display_fixture.h"

#include "app/ui_value_gtk.h"
#include "control/controller.h"
#include "jobs/job.h"
#include "tests/app/named_window.h"

namespace apptest {

GtkWidget* positionSpin() {
    GtkWidget* spin = gtk_spin_button_new_with_range(-1e6, 1e6, 0.001);
    gtk_spin_button_set_digits(GTK_SPIN_BUTTON(spin), 3);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), 0);
    return spin;
}

void DisplayTest::SetUp() {
    GuiTest::SetUp();
    installGtkUIValueHandlers();
    controller_ = std::make_unique<testsupport::RecordingController>();
    previous_controller_ = g_controller;
    g_controller = controller_.get();
}

void DisplayTest::TearDown() {
    setCurrentJob(nullptr);
    g_controller = previous_controller_;
    // Backwards, so a global stood in twice, A to B to C, gets B and then A, its first value.
    for (auto it = previous_globals_.rbegin(); it != previous_globals_.rend(); ++it) {
        *it->first = it->second;
    }
    for (GtkWidget* window : windows_) {
        gtk_widget_destroy(window);
    }
}

GtkWidget* DisplayTest::standIn(GtkWidget** global, const char* name, const NamedWidgets& widgets) {
    GtkWidget* window = testsupport::namedWindow(name, widgets);
    previous_globals_.push_back({global, *global});
    *global = window;
    windows_.push_back(window);
    return window;
}

GtkWidget* DisplayTest::named(GtkWidget* window, const char* name) {
    return GTK_WIDGET(g_object_get_data(G_OBJECT(window), name));
}

std::string DisplayTest::entryText(GtkWidget* window, const char* name) {
    return gtk_entry_get_text(GTK_ENTRY(named(window, name)));
}

double DisplayTest::spinValue(GtkWidget* window, const char* name) {
    return gtk_spin_button_get_value(GTK_SPIN_BUTTON(named(window, name)));
}

}  // namespace apptest
