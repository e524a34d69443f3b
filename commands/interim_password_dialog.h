// The administrator password window askPassword shows, in an interim form until its own layout is
// built: a plain window with password_entry, an OK and a Cancel button. OK and Enter in the entry set
// the window's "status" to 1 and hide it; Cancel, Escape and the close request only hide it.
#pragma once

#include <gtk/gtk.h>

// A new admin_password_dialog, not shown.
GtkWidget* create_admin_password_dialog();
