// The main window's own controls: the speed and intensity sliders that act on a running job, their
// keyboard shortcuts, the coordinate display toggles, the layout and toolbar-style items, and the two
// ways to leave the program. GTK thread only.
#pragma once

#include <gtk/gtk.h>

// Restarted at every intensity update: updates reach the controller at most one per kIntensityPacingS.
extern GTimer* g_intensity_timer;
constexpr double kIntensityPacingS = 0.04;

// Connects the three sliders' adjustments of the main window to their handlers below (main does it
// once the window is built). Returns none; when a slider is missing, nothing is connected and the
// log line naming the first missing one is returned ("Cannot find ... widget!").
const char* connectMainWindowSliders(GtkWidget* mainWindow);
// The speed override: slider value / 100, on a controller whose override is enabled.
void on_speed_hscale_value_changed(GtkAdjustment* adjustment, gpointer data);
// The tool intensity: slider value / the selected spindle's full scale. A faster stream of changes is
// slowed down here, never dropped; a full scale of 0 changes nothing.
void on_intensity_hscale_value_changed(GtkAdjustment* adjustment, gpointer data);
// The second intensity (the spindle speed): slider value / intensity_range2.
void on_intensity2_hscale_value_changed(GtkAdjustment* adjustment, gpointer data);

// Ctrl+keypad +/-: the speed slider by 1; Alt+keypad +/-: the intensity slider by intensity_range / 100.
// True when the key was used; other keys go on to the focused widget and the accelerators.
gboolean on_main_window_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
// The message window passes the same keys on to the main window's handler.
gboolean on_message_dialog_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);

// The coordinate displays' switches: relative coordinates and the tool point.
void on_relcoord_togglebutton_toggled(GtkToggleButton* button, gpointer data);
void on_tcpcoord_togglebutton_toggled(GtkToggleButton* button, gpointer data);

// Radio items act only for the item now on: the minimal layout, toolbar icons, toolbar text.
void on_miniminal_view_activate(GtkAction* action, gpointer data);
void on_view_buttons_as_icons_activate(GtkAction* action, gpointer data);
void on_view_buttons_as_text_activate(GtkAction* action, gpointer data);

// Menu exit: refused while the controller runs; otherwise the main loop ends and the job is let go.
void on_exit_activate(GtkAction* action, gpointer data);
// The close request: as exit. Always true, so GTK never destroys the main window by itself.
gboolean on_main_window_delete_event(GtkWidget* widget, GdkEvent* event, gpointer data);
