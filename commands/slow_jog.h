// Slow jog: jog mode for a machine whose tool is stuck in the material, at a fifth of the jog's speed.
#pragma once

#include <gtk/gtk.h>

// Menu slow_jog: refused while the controller runs; otherwise jog mode with the controller's slowJog
// set (jog mode entered with origins from the preferences), cleared again however jog mode ends.
void on_slow_jog_activate(GtkAction* action, gpointer data);
