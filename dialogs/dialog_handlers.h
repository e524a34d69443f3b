// Signal handlers by name. Windows' signal rows name their handlers; the handler table of
// dialog_handlers.cpp holds one row for each handler built so far, and each issue that builds a
// handler adds its row there. A row naming a handler that is not built yet connects nothing, and the
// name is kept in the list of unbound handlers.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

// The closure that calls the handler called name with data (swapped: data as the first argument and the
// instance last), or none when there is no such handler.
using HandlerResolver = GClosure* (*)(const char* name, gpointer data, bool swapped);

// The handler table's closure for name, or none.
GClosure* tableHandlerClosure(const char* name, gpointer data, bool swapped);

// Makes resolver find the handlers from now on (tests install a recorder); none puts the table back.
void installHandlerResolver(HandlerResolver resolver);

// Connects handler to the widget's signal: GTK's own handlers ("gtk_widget_hide", "gtk_true") at once,
// the others through the resolver. False, with the name kept as unbound, when no handler has that name.
// flags are GConnectFlags (SWAPPED, AFTER).
bool connectNamedHandler(GtkWidget* widget, const char* signal, const char* handler, gpointer data,
                         int flags);

// The handler names rows have named that no handler answers yet, each once, in the order first met.
const std::vector<std::string>& unboundDialogHandlers();
