// Proves that GUI tests really run: a GTK+ 2 window with an OpenGL drawing area is cleared to a
// known colour and the colour is read back from the window's pixels on the X server.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkgl.h>

namespace {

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
    if (gdk_gl_drawable_is_double_buffered(drawable)) {
        gdk_gl_drawable_swap_buffers(drawable);
    } else {
        glFlush();
    }
    gdk_gl_drawable_gl_end(drawable);
    return TRUE;
}

void runMainLoopFor(int milliseconds) {
    g_timeout_add(
        milliseconds,
        [](gpointer) -> gboolean {
            gtk_main_quit();
            return FALSE;
        },
        nullptr);
    gtk_main();
}

}  // namespace

TEST(GlWindowGui, ClearsToAColourThatTheWindowShows) {
    int argc = 0;
    ASSERT_TRUE(gtk_init_check(&argc, nullptr)) << "no X display";
    ASSERT_TRUE(gtk_gl_init_check(&argc, nullptr));

    auto mode = GdkGLConfigMode(GDK_GL_MODE_RGB | GDK_GL_MODE_DOUBLE);
    GdkGLConfig* config = gdk_gl_config_new_by_mode(mode);
    ASSERT_NE(config, nullptr) << "no double-buffered RGB visual";

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, kSize, kSize);
    ASSERT_TRUE(gtk_widget_set_gl_capability(area, config, nullptr, TRUE, GDK_GL_RGBA_TYPE));
    g_signal_connect(area, "expose-event", G_CALLBACK(clearToOrange), nullptr);
    gtk_container_add(GTK_CONTAINER(window), area);
    gtk_widget_show_all(window);
    runMainLoopFor(500);

    GdkPixbuf* shot =
        gdk_pixbuf_get_from_drawable(nullptr, area->window, nullptr, kSize / 2, kSize / 2, 0, 0, 1, 1);
    ASSERT_NE(shot, nullptr);
    const guchar* rgb = gdk_pixbuf_get_pixels(shot);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_NEAR(rgb[1], 128, 1);
    EXPECT_EQ(rgb[2], 0);

    g_object_unref(shot);
    gtk_widget_destroy(window);
    g_object_unref(config);
}
