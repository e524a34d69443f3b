// The GTK side of the remote inspection commands (remote/gui_inspect.h): the windows of the dialog
// registry and their named widgets read, set and operated as a remote client asks. GTK thread only.
// Widgets that are insensitive (the administrator lock's items among them) are neither set nor
// operated: the lock would otherwise be open to anyone who can log in to the command server.
#pragma once

#include "remote/gui_inspect.h"

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

// How the dialog ("" the main window) and its widget ("" none asked for) are found.
GuiLookup lookUpRemoteWidget(const std::string& dialog, const std::string& widget);
// The widget's value as getFormValues sends it: a number, 1 or 0, -1, or a text in double quotes
// whose own double quotes became single ones. An entry that hides its characters answers -1.
std::optional<std::string> remoteFormValue(const std::string& dialog, const std::string& widget);
void idleSetFormValues(const std::string& dialog, const std::vector<std::string>& words);
// Emits signal on the widget, "activate" as idleActivateWidget does.
void idleActivateWidget(const std::string& dialog, const std::string& widget, const char* signal);
// Hands the event to the work area's pointer handler as if it came from the drawing area.
void idleMouseEvent(const RemotePointerEvent& event);
std::vector<int> selectedLineIds();
