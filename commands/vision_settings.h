// The vision system's settings (vision_settings_dialog): enable, autostart, the target tool, the
// locate command, the camera's working Z, offsets, scale, image size and output. Values are taken as
// typed, in millimetres whatever the display unit. GTK thread only.
#pragma once

#include <gtk/gtk.h>

// Menu vision_settings: the modal dialog; OK stores the values in the preferences, which are saved at
// exit.
void on_vision_settings_activate(GtkAction* action, gpointer data);
