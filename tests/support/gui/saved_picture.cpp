/*
 * Saves a widget's picture and reports success only if the picture can be trusted to show
 * something. The steps build on each other: the widget must be mapped, its toplevel must handle an
 * expose during a forced paint, the image must be written, and the file read back from disk must
 * hold more than one colour. The first step that fails ends the run with a message naming the
 * path.
 */
#include "tests/support/gui/saved_picture.h"

#include "app/widget_image.h"
#include "tests/support/gui/main_loop.h"

#include <algorithm>

namespace testsupport {
namespace {

gboolean noteDrawn(GtkWidget*, GdkEventExpose*, gpointer drawn) {
    *static_cast<bool*>(drawn) = true;
    // FALSE lets the expose go on to the window's own drawing.
    return FALSE;
}

bool drawn(GtkWidget* toplevel) {
    bool exposed = false;
    const gulong handler = g_signal_connect(toplevel, "expose-event", G_CALLBACK(noteDrawn), &exposed);
    paintShown(toplevel);
    // The handler points at a local flag, so it must be gone before this returns.
    g_signal_handler_disconnect(toplevel, handler);
    return exposed;
}

// Whether every pixel has the first one's red, green and blue (any alpha is not looked at).
bool oneColour(const GdkPixbuf* picture) {
    const guchar* pixels = gdk_pixbuf_get_pixels(picture);
    const int channels = gdk_pixbuf_get_n_channels(picture);
    const int stride = gdk_pixbuf_get_rowstride(picture);
    for (int y = 0; y < gdk_pixbuf_get_height(picture); ++y) {
        for (int x = 0; x < gdk_pixbuf_get_width(picture); ++x) {
            // Rows may be padded, so they are stepped by stride: 5 pixels of 3 channels take 15
            // bytes, yet with a stride of 16 the second row starts at byte 16.
            const guchar* pixel = pixels + y * stride + x * channels;
            if (!std::equal(pixel, pixel + 3, pixels)) {
                return false;
            }
        }
    }
    return true;
}

testing::AssertionResult pictureShown(const std::string& path) {
    GdkPixbuf* picture = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
    if (!picture) {
        return testing::AssertionFailure() << path << " is no picture";
    }
    const bool blank = oneColour(picture);
    g_object_unref(picture);
    if (blank) {
        return testing::AssertionFailure() << path << " shows one colour: taken before its window drew";
    }
    return testing::AssertionSuccess();
}

}  // namespace

testing::AssertionResult savePicture(GtkWidget* widget, const std::string& path) {
    if (!widget || !GTK_WIDGET_MAPPED(widget)) {
        return testing::AssertionFailure() << path << ": the widget is not shown";
    }
    if (!drawn(gtk_widget_get_toplevel(widget))) {
        return testing::AssertionFailure() << path << ": its window did not draw";
    }
    if (!saveWidgetImage(widget, path.c_str())) {
        return testing::AssertionFailure() << path << " was not saved";
    }
    return pictureShown(path);
}

}  // namespace testsupport
