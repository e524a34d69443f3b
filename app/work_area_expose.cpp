#include "app/work_area_expose.h"

#include "app/interim_handler.h"
#include "app/work_area_view.h"

#include <GL/gl.h>
#include <gtk/gtkgl.h>

gboolean on_drawing_area_expose_event(GtkWidget*, GdkEventExpose*, gpointer) {
    logInterimHandler("on_drawing_area_expose_event");
    if (GdkGLDrawable* drawable = makeWorkAreaCurrent()) {
        glClear(GL_COLOR_BUFFER_BIT);
        gdk_gl_drawable_swap_buffers(drawable);
    }
    return TRUE;
}
