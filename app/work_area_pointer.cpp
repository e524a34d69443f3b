#include "app/work_area_pointer.h"

#include "app/interim_handler.h"

gboolean on_drawing_area_pointer_event(GtkWidget*, GdkEvent*, gpointer) {
    logInterimHandler("on_drawing_area_pointer_event");
    return TRUE;
}
