// Proves that GUI tests really run: a GTK+ 2 window with an OpenGL drawing area is cleared to a
// known colour and the colour is read back from the window's pixels on the X server.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkgl.h>

#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/pixels.h"

namespace {

// A GTK drawing area clears itself to orange through OpenGL when it is exposed, and the test reads
// its centre pixel back. The GL capability is set and the handler connected before the window is
// shown, so the first paint already goes through OpenGL. The pixel is read only after showAndPaint
// has reported success.
constexpr int kSize = 64;

gboolean clearToOrange(GtkWidget* area, GdkEventExpose*, gpointer) {
    GdkGLContext* context = gtk_widget_get_gl_context(area);
    GdkGLDrawable* drawable = gtk_widget_get_gl_drawable(area);
    if (!gdk_gl_drawable_gl_begin(drawable, context)) {
        return FALSE;
    }
    glViewport(0, 0, area->allocation.width, area->allocation.height);
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // In a double-buffered drawable the clear lands in the back buffer and shows only after the
    // swap; with a single buffer, flushing the commands is enough.
    if (gdk_gl_drawable_is_double_buffered(drawable)) {
        gdk_gl_drawable_swap_buffers(drawable);
    } else {
        glFlush();
    }
    gdk_gl_drawable_gl_end(drawable);
    return TRUE;
}

}  // namespace

class GlWindowGui : public testsupport::GuiTest {};

TEST_F(GlWindowGui, ClearsToAColourThatTheWindowShows) {
    auto mode = GdkGLConfigMode(GDK_GL_MODE_RGB | GDK_GL_MODE_DOUBLE);
    GdkGLConfig* config = gdk_gl_config_new_by_mode(mode);
    ASSERT_NE(config, nullptr) << "no double-buffered RGB visual";

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, kSize, kSize);
    ASSERT_TRUE(gtk_widget_set_gl_capability(area, config, nullptr, TRUE, GDK_GL_RGBA_TYPE));
    g_signal_connect(area, "expose-event", G_CALLBACK(clearToOrange), nullptr);
    gtk_container_add(GTK_CONTAINER(window), area);
    ASSERT_TRUE(testsupport::showAndPaint(window));

    const auto pixel = testsupport::readPixel(area, kSize / 2, kSize / 2);
    ASSERT_TRUE(pixel);
    EXPECT_EQ(pixel->r, 255);
    // Half of 255 is 127.5, so a driver may show 127 or 128.
    EXPECT_NEAR(pixel->g, 128, 1);
    EXPECT_EQ(pixel->b, 0);

    gtk_widget_destroy(window);
    g_object_unref(config);
}
