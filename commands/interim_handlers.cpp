#include "commands/interim_handlers.h"

#include "app/interim_handler.h"

void on_auto_measure_material_thickness_activate(GtkAction*, gpointer) {
    logInterimHandler("on_auto_measure_material_thickness_activate");
}

void on_reload_job_from_server_activate(GtkAction*, gpointer) {
    logInterimHandler("on_reload_job_from_server_activate");
}

void downloadNextJob(int, bool) {
    logInterimHandler("downloadNextJob");
}

void on_auto_measure_tool_length1_activate(GtkAction*, gpointer) {
    logInterimHandler("on_auto_measure_tool_length1_activate");
}

void on_auto_measure_tool_radius_activate(GtkAction*, gpointer) {
    logInterimHandler("on_auto_measure_tool_radius_activate");
}
