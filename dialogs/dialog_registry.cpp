/*
 * Defines the window pointers and a null-terminated table of their addresses, which two walks read
 * to list or find windows. Since the table holds addresses rather than widgets, a walk sees
 * whatever each global holds at that moment. A null global is skipped; a null table entry ends the
 * walk.
 */
#include "dialogs/dialog_registry.h"

#include "app/work_area_view.h"

#include <cstring>

GtkWidget* g_about_dialog = nullptr;
GtkWidget* g_message_dialog = nullptr;
GtkWidget* g_file_selection_dialog = nullptr;
GtkWidget* g_manual_controls_dialog = nullptr;
GtkWidget* g_jog_dialog = nullptr;
GtkWidget* g_login_dialog = nullptr;
GtkWidget* g_value_dialog = nullptr;
GtkWidget* g_question_dialog = nullptr;
GtkWidget* g_top_dialog = nullptr;
GtkWidget* g_console_dialog = nullptr;
GtkWidget* g_console_setup_dialog = nullptr;
GtkWidget* g_engrave_dialog = nullptr;
GtkWidget* g_import_draw_tool_dialog = nullptr;
GtkWidget* g_view_3d_dialog = nullptr;
GtkWidget* g_toolbox_dialog = nullptr;
GtkWidget* g_manual_offset_dialog = nullptr;
GtkWidget* g_line_param_dialog = nullptr;
GtkWidget* g_vision_settings_dialog = nullptr;
GtkWidget* g_tool_elev_dialog = nullptr;
GtkWidget* g_radial_adjustment_dialog = nullptr;
GtkWidget* g_shared_workarea_dialog = nullptr;
GtkWidget* g_settings_dialog = nullptr;
GtkWidget* g_admin_password_dialog = nullptr;
GtkWidget* g_freq_torque_dialog = nullptr;
GtkWidget* g_server_dialog = nullptr;

// The main window must stay first, because listing starts at entry 1. The 22 addresses and the end
// mark fill 23 elements, so adding a window also means raising kDialogRegistrySize.
GtkWidget** const g_dialog_registry[kDialogRegistrySize + 1] = {
    &g_main_window,
    &g_about_dialog,
    &g_message_dialog,
    &g_file_selection_dialog,
    &g_manual_controls_dialog,
    &g_jog_dialog,
    &g_login_dialog,
    &g_value_dialog,
    &g_question_dialog,
    &g_top_dialog,
    &g_console_dialog,
    &g_console_setup_dialog,
    &g_engrave_dialog,
    &g_import_draw_tool_dialog,
    &g_view_3d_dialog,
    &g_toolbox_dialog,
    &g_manual_offset_dialog,
    &g_line_param_dialog,
    &g_vision_settings_dialog,
    &g_tool_elev_dialog,
    &g_radial_adjustment_dialog,
    &g_shared_workarea_dialog,
    nullptr,
};

std::vector<std::string> visibleDialogNames() {
    std::vector<std::string> names;
    for (GtkWidget** const* entry = g_dialog_registry + 1; *entry; ++entry) {
        // The pointer test comes first because an unbuilt window has no flags to read.
        if (**entry && GTK_WIDGET_VISIBLE(**entry)) {
            names.emplace_back(gtk_widget_get_name(**entry));
        }
    }
    return names;
}

GtkWidget* findDialogByName(const char* name) {
    for (GtkWidget** const* entry = g_dialog_registry; *entry; ++entry) {
        // name must not be null. A widget never given a name reports its type name, such as
        // GtkDialog.
        if (**entry && std::strcmp(gtk_widget_get_name(**entry), name) == 0) {
            return **entry;
        }
    }
    return nullptr;
}
