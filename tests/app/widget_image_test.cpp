// Screenshots of widgets: a widget with a window of its own and one drawn in its parent's window are
// both saved as what they show.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/widget_image.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/pixels.h"
#include "tests/support/temp_dir.h"

namespace {

class WidgetImageGui : public testsupport::GuiTest {};

constexpr guint32 kRedRgba = 0xff0000ff, kBlueRgba = 0x0000ffff;  // RGBA

GtkWidget* imageOfColour(guint32 rgba, int width, int height) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    gdk_pixbuf_fill(pixbuf, rgba);
    GtkWidget* image = gtk_image_new_from_pixbuf(pixbuf);
    g_object_unref(pixbuf);
    return image;
}

// The colour at the centre of a saved PNG, and its size.
struct Saved {
    int width = 0, height = 0;
    testsupport::Rgb centre{};
};

Saved loadSaved(const std::string& path) {
    Saved saved;
    GdkPixbuf* png = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
    if (!png) {
        return saved;
    }
    saved.width = gdk_pixbuf_get_width(png);
    saved.height = gdk_pixbuf_get_height(png);
    const guchar* p = gdk_pixbuf_get_pixels(png) + saved.height / 2 * gdk_pixbuf_get_rowstride(png) +
                      saved.width / 2 * gdk_pixbuf_get_n_channels(png);
    saved.centre = {p[0], p[1], p[2]};
    g_object_unref(png);
    return saved;
}

TEST_F(WidgetImageGui, SavesWhatAWidgetShows) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* box = gtk_vbox_new(FALSE, 0);
    GtkWidget* red = gtk_event_box_new();  // a window of its own
    GtkWidget* blue =
        imageOfColour(kBlueRgba, 20, 10);  // no window of its own: drawn in the toplevel's, below the red
    gtk_container_add(GTK_CONTAINER(window), box);
    gtk_container_add(GTK_CONTAINER(red), imageOfColour(kRedRgba, 40, 30));
    gtk_box_pack_start(GTK_BOX(box), red, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), blue, FALSE, FALSE, 0);
    testsupport::TempDir temp;
    EXPECT_FALSE(saveWidgetImage(window, temp.file("unshown.png").c_str()));
    ASSERT_TRUE(testsupport::showAndPaint(window));

    struct {
        GtkWidget* widget;
        int r, g, b;
    } cases[] = {{red, 255, 0, 0}, {blue, 0, 0, 255}};
    for (const auto& c : cases) {
        const std::string path = temp.file("widget.png");
        ASSERT_TRUE(saveWidgetImage(c.widget, path.c_str()));
        const Saved saved = loadSaved(path);
        EXPECT_EQ(saved.width, c.widget->allocation.width);
        EXPECT_EQ(saved.height, c.widget->allocation.height);
        EXPECT_EQ(saved.centre.r, c.r);
        EXPECT_EQ(saved.centre.g, c.g);
        EXPECT_EQ(saved.centre.b, c.b);
        const auto shown = testsupport::readPixel(c.widget, saved.width / 2, saved.height / 2);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->b, c.b);
    }
    EXPECT_FALSE(saveWidgetImage(window, temp.file("no/such/folder.png").c_str()));
    gtk_widget_destroy(window);
}

}  // namespace
