// The jog dialog's work origins G54 to G59: the 36 buttons that take the head's (or with TCP jog the
// tool tip's) position into the fields, and OK, which stores the fields as the preferences' work
// origins, saves them when they moved, and moves the loaded job with them. GTK thread only.
#pragma once

#include "persistence/point3d.h"

#include <gtk/gtk.h>

// The work origin system's (1 to 6: G54 to G59) fields in millimetres; with commitTyped, text still being
// typed is committed first.
point3d jogOriginFields(int system, bool commitTyped);
// clicked of "button_%c%d" (g, x, y, z, m, n and 54..59); the jog loop's PLC origin request too.
void on_origin_button_clicked(GtkButton* button, gpointer data);
// clicked of okbutton5; the jog loop after a PLC origin request too.
void on_okbutton5_clicked(GtkButton* button, gpointer data);
