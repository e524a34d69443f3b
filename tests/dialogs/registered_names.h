// What the tests of built dialogs read back alike: whether the names other code looks up are registered
// on the window, each as the widget that bears it, and the handlers the recorder noted.
#pragma once

#include <gtk/gtk.h>

#include "app/widget_lookup.h"
#include "tests/support/dialogs/handler_recorder.h"
#include "tests/support/dialogs/widget_readers.h"

#include <string>
#include <vector>

// The names of the list that are not so registered on window's toplevel.
inline std::vector<std::string> unregisteredNames(GtkWidget* window, const std::vector<std::string>& names) {
    std::vector<std::string> missing;
    for (const std::string& name : names) {
        GtkWidget* widget = lookup_widget(window, name.c_str());
        if (!widget || testsupport::widgetName(widget) != name ||
            lookup_widget(widget, name.c_str()) != widget) {
            missing.push_back(name);
        }
    }
    return missing;
}

// The handler names the recorder noted, in order.
inline std::vector<std::string> recordedHandlers(const testsupport::HandlerRecorder& recorder) {
    std::vector<std::string> names;
    for (const testsupport::HandlerCall& call : recorder.calls()) {
        names.push_back(call.handler);
    }
    return names;
}
