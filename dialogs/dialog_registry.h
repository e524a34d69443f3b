// The globals that hold the windows built once and kept, and the registry through which the command
// server lists and finds them. A global is none until its window is built (the file chooser's only
// while it is open). g_main_window, entry 0, is the work-area view's (app/work_area_view.h).
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

extern GtkWidget* g_about_dialog;
extern GtkWidget* g_message_dialog;
extern GtkWidget* g_file_selection_dialog;
extern GtkWidget* g_manual_controls_dialog;
extern GtkWidget* g_jog_dialog;
extern GtkWidget* g_login_dialog;
extern GtkWidget* g_value_dialog;
extern GtkWidget* g_question_dialog;
extern GtkWidget* g_top_dialog;
extern GtkWidget* g_console_dialog;
extern GtkWidget* g_console_setup_dialog;
extern GtkWidget* g_engrave_dialog;
extern GtkWidget* g_import_draw_tool_dialog;
extern GtkWidget* g_view_3d_dialog;
extern GtkWidget* g_toolbox_dialog;
extern GtkWidget* g_manual_offset_dialog;
extern GtkWidget* g_line_param_dialog;
extern GtkWidget* g_vision_settings_dialog;
extern GtkWidget* g_tool_elev_dialog;
extern GtkWidget* g_radial_adjustment_dialog;
extern GtkWidget* g_shared_workarea_dialog;
// Held in globals, outside the registry.
extern GtkWidget* g_settings_dialog;
extern GtkWidget* g_admin_password_dialog;
extern GtkWidget* g_freq_torque_dialog;
extern GtkWidget* g_server_dialog;

constexpr int kDialogRegistrySize = 22;

// The addresses of the 22 globals the command server reads, in its order, then none.
extern GtkWidget** const g_dialog_registry[kDialogRegistrySize + 1];

// The widget names of the registry's windows from entry 1 on (never the main window) that are built
// and visible, in the registry's order.
std::vector<std::string> visibleDialogNames();

// The first built window from entry 0 on whose widget name is exactly name, visible or not; none.
GtkWidget* findDialogByName(const char* name);
