// The tests' screenshots: taken once the window has drawn, and refused when they show one colour.
#include "tests/support/gui/saved_picture.h"

#include "tests/support/gui/gui_session.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

namespace {

using SavedPictureGui = testsupport::GuiTest;

GtkWidget* windowWith(GtkWidget* content) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(window), content);
    gtk_widget_show_all(window);
    return window;
}

GtkWidget* labelAndButton() {
    GtkWidget* box = gtk_vbox_new(FALSE, 4);
    gtk_box_pack_start(GTK_BOX(box), gtk_label_new("Program 5"), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), gtk_button_new_with_label("Start"), FALSE, FALSE, 0);
    return box;
}

GtkWidget* oneColourImage() {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 60, 40);
    gdk_pixbuf_fill(pixbuf, 0x336699ff);
    GtkWidget* image = gtk_image_new_from_pixbuf(pixbuf);
    g_object_unref(pixbuf);
    return image;
}

// Shown, and no main loop turned since: the window has not drawn yet, and its picture is taken once it
// has. A window that shows one colour is what one that never drew looks like.
TEST_F(SavedPictureGui, IsTakenOnceTheWindowHasDrawnAndRefusedOfOneColour) {
    const testsupport::TempDir temp;
    GtkWidget* widgets = windowWith(labelAndButton());
    EXPECT_TRUE(testsupport::savePicture(widgets, temp.file("widgets.png")));
    GtkWidget* blank = windowWith(oneColourImage());
    const testing::AssertionResult saved = testsupport::savePicture(blank, temp.file("blank.png"));
    EXPECT_FALSE(saved);
    EXPECT_NE(std::string(saved.message()).find("shows one colour"), std::string::npos) << saved.message();
    gtk_widget_destroy(widgets);
    gtk_widget_destroy(blank);
}

}  // namespace
