#include "commands/interim_handlers.h"

#include "app/interim_handler.h"

void on_file_entry_activate(GtkEntry*, gpointer) {
    logInterimHandler("on_file_entry_activate");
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
