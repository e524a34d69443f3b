#include "commands/interim_handlers.h"

#include "app/coordinate_display.h"
#include "app/interim_handler.h"
#include "app/work_area_frame_state.h"

gboolean on_main_window_delete_event(GtkWidget*, GdkEvent*, gpointer) {
    logInterimHandler("on_main_window_delete_event");
    return TRUE;
}

gboolean on_main_window_key_press_event(GtkWidget*, GdkEventKey*, gpointer) {
    logInterimHandler("on_main_window_key_press_event");
    return FALSE;
}

void on_file_entry_activate(GtkEntry*, gpointer) {
    logInterimHandler("on_file_entry_activate");
}

void on_relcoord_togglebutton_toggled(GtkToggleButton* button, gpointer) {
    g_show_relative_coords = gtk_toggle_button_get_active(button);
}

void on_tcpcoord_togglebutton_toggled(GtkToggleButton* button, gpointer) {
    g_show_tcp_coords = gtk_toggle_button_get_active(button);
}

void on_status_button_clicked(GtkButton*, gpointer) {
    logInterimHandler("on_status_button_clicked");
}

void on_disable_tool_button_clicked(GtkButton*, gpointer) {
    logInterimHandler("on_disable_tool_button_clicked");
}

void moveToParkPosition(const PathPoint&) {
    logInterimHandler("moveToParkPosition");
}
