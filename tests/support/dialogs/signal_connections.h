// The signal connections a window's builder made, read back from the live tree. GTK keeps no list of a
// widget's handlers, so each one is found with g_signal_handler_find, signal by signal; handler ids
// grow with every connection, which gives their order.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace testsupport {

struct Connection {
    std::string widget;  // its widget name
    std::string signal;  // with dashes ("key-press-event")

    bool operator==(const Connection& other) const {
        return widget == other.widget && signal == other.signal;
    }
};

// The handler connected to the widget's signal that calls func (with the given user data, when data is
// not null); 0 for none.
gulong handlerCalling(GtkWidget* widget, const char* signal, GCallback func, gpointer data = nullptr);

// Every handler on the toplevel's named widgets whose id is first or later, in the order connected.
// Builders connect their whole signal table at once, after the tree, so with first the id of the table's
// first connection this is the table as the window holds it, and none of GTK's own inner handlers.
std::vector<Connection> connectionsFrom(GtkWidget* toplevel, gulong first);

}  // namespace testsupport
