// The administrator lock over the settings dialog's machine set-up and the four set-up commands of the
// main window. It lives for the run of the program only: every start begins locked, and only the
// administrator password, whose SHA-1 digest the preferences keep, opens it. GTK thread only.
#pragma once

#include <gtk/gtk.h>

// True while the lock is open; setAdminAccess is its only writer.
extern bool g_admin_unlocked;

// Opens (true) or closes the lock: the protected widgets of the settings dialog and the administrator
// menu commands become sensitive exactly when open. The mouse wheel never turns a protected widget's
// value, whatever the state. A widget that is not there is skipped with the lookup's warning.
void setAdminAccess(bool unlocked);
// The administrator commands of the main window only, as at start, before the settings dialog exists.
// A command without a handler stays insensitive.
void setAdminCommandsSensitive(bool sensitive);

// admin_pass_button: asks for the password; right opens the lock, wrong closes it and says so.
void on_admin_pass_button_clicked(GtkButton* button, gpointer data);
// change_admin_pass_button: asks for the new password twice and stores its digest when both agree.
void on_change_admin_pass_button_clicked(GtkButton* button, gpointer data);
// The password window's OK button and Enter in its entry: the prompt's answer is the entry's text.
void on_admin_password_ok_button_clicked(GtkButton* button, gpointer data);
void on_password_entry_activate(GtkEntry* entry, gpointer data);
