// The settings dialog's frame around the page bindings: opening and filling it from the current
// preferences, applying it (the preferences saved, the controller rebuilt from them), OK, the profile
// files, the maximum linear speeds shown on the Dynamics page and the bus drives' home rotor positions.
// GTK thread only. While a controller runs (a job started through the command server while the dialog
// is open), apply, OK and the profile buttons refuse with "Controller is running !": the rebuild would
// take the controller from under the job.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

class QorControlPrefs;

// The main window's settings command: builds the dialog on first use (locked), fills it and shows it.
void on_settings_activate(GtkAction* action, gpointer data);
void on_settings_apply_button_clicked(GtkButton* button, gpointer data);
// Apply, then the main window follows the new preferences and the dialog hides.
void on_settings_ok_button_clicked(GtkButton* button, gpointer data);
void on_save_profile_button_clicked(GtkButton* button, gpointer data);
// Refused while the administrator lock is closed: a profile would replace every protected setting.
void on_load_profile_button_clicked(GtkButton* button, gpointer data);
// The three maximum linear speeds (m/min) from the turn distances and motor speeds shown.
void on_turn_dist_spinbutton_changed(GtkSpinButton* spin, gpointer data);
void on_setup_home_rotor_pos_button_clicked(GtkButton* button, gpointer data);

// While a controller runs, says "Controller is running !" (stop icon, waits) and answers true.
bool settingsRefusedWhileRunning();
// Applies the open dialog: every binding, then the display unit, the controller rebuilt and the
// preferences saved. False, changing nothing, while the controller runs (after saying so); false too,
// the values applied, when the file could not be written (after saying why).
bool applySettingsDialog();
// Stores the bus drives' home rotor positions by axis letter (positionOf: X ... W) into the preferences.
void storeHomeRotorPositions(QorControlPrefs& prefs, const std::function<int(char letter)>& positionOf);
// The profile path for a chosen name: at most 1019 characters of it, ".qcp" appended unless it ends so.
std::string profilePathFor(const char* chosen);
