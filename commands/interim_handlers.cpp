/*
 * Each handler ignores both arguments, so code may call it with null pointers, and hands its own
 * name to the log as text.
 */
#include "commands/interim_handlers.h"

#include "app/interim_handler.h"

void on_auto_measure_material_thickness_activate(GtkAction*, gpointer) {
    logInterimHandler("on_auto_measure_material_thickness_activate");
}

void on_auto_measure_tool_length1_activate(GtkAction*, gpointer) {
    logInterimHandler("on_auto_measure_tool_length1_activate");
}

void on_auto_measure_tool_radius_activate(GtkAction*, gpointer) {
    logInterimHandler("on_auto_measure_tool_radius_activate");
}
