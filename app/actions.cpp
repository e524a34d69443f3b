/*
 * Keeps the operator's commands as a table of constant rows and turns it into GTK actions in two
 * passes. makeActionGroup walks the table, creates an action of each row's kind, links the radio
 * members and leaves the group owning the actions, all insensitive. connectActions comes second:
 * it walks the same table, finds each action again by its row's name, asks the current closure
 * maker what to connect and sets the sensitivity by the answer. The name is thus the link between
 * the passes. The maker is the one piece of changeable state, read only while connecting.
 */
#include "app/actions.h"

#include "app/view_3d.h"
#include "app/view_commands.h"
#include "app/view_menu.h"
#include "commands/aux_console.h"
#include "commands/drive_commands.h"
#include "commands/engrave_dialog_command.h"
#include "commands/engrave_image.h"
#include "commands/exec_time_estimate.h"
#include "commands/gcode_command.h"
#include "commands/homing_commands.h"
#include "commands/job_execution.h"
#include "commands/job_file.h"
#include "commands/job_repetitions.h"
#include "commands/jog_mode.h"
#include "commands/line_editing.h"
#include "commands/live_offset.h"
#include "commands/main_window_controls.h"
#include "commands/manual_move.h"
#include "commands/measure_cmd.h"
#include "commands/mouse_mode_commands.h"
#include "commands/multi_head.h"
#include "commands/page_commands.h"
#include "commands/parking.h"
#include "commands/roll_feed_command.h"
#include "commands/selection_commands.h"
#include "commands/server_job_commands.h"
#include "commands/setup_program_work_params.h"
#include "commands/slow_jog.h"
#include "commands/table_maint.h"
#include "commands/tool_change_commands.h"
#include "commands/tool_heights.h"
#include "commands/tool_warehouse_dialog.h"
#include "commands/top_programs.h"
#include "commands/vacuum_commands.h"
#include "commands/vision_settings.h"
#include "commands/vision_target_location.h"
#include "commands/workpiece_rotation.h"
#include "dialogs/dialog_layout.h"
#include "settings/about_window.h"
#include "settings/console_setup.h"
#include "settings/import_tool_settings.h"
#include "settings/server_setup.h"
#include "settings/settings_dialog_frame.h"

#include <cstring>
#include <map>

namespace {

// Builds the one kind of row that can carry a key or user data; the check and radio helpers fix
// both to none. The handler comes before data here, the reverse of ActionRow's order, so that a
// row can name its handler and leave data out. The row keeps the pointers it is given, so the
// strings must live as long as the table does, as literals do.
ActionRow plainCommand(const char* name, const char* label, const char* accelerator, const char* tooltip,
                       GCallback handler = nullptr, int data = 0) {
    // The members are filled by position, so this order must follow the struct's. Label,
    // accelerator and tooltip have the same type, so swapping two of them would still compile and
    // only show up as a wrong text or key at run time.
    return {name, ActionKind::Plain, "", label, accelerator, tooltip, data, handler};
}
// A check row's accelerator is empty, which sends it down the keyless branch of addToActionGroup,
// and its data is 0, so its handler receives a null user data pointer. Giving a check command a
// key takes another parameter here, not just a change in the table.
ActionRow checkCommand(const char* name, const char* label, const char* tooltip,
                       GCallback handler = nullptr) {
    return {name, ActionKind::Check, "", label, "", tooltip, 0, handler};
}
// The group string alone decides which radio rows exclude one another. makeActionGroup uses it as
// a std::string map key, so rows join by spelling and not by the address of the literal; a row
// with a different spelling starts a group of its own. It is an internal key and is not shown or
// translated.
ActionRow radioCommand(const char* name, const char* group, const char* label, const char* tooltip,
                       GCallback handler = nullptr) {
    return {name, ActionKind::Radio, group, label, "", tooltip, 0, handler};
}

// The Select by tool items give their tool by their menu item's name; the two workpiece rotations
// share a handler and tell the centre by their user data (0 the coordinate system's origin, 1 the
// current position).
const std::vector<ActionRow> kActionRows = {
    // File
    plainCommand("on_open_file_activate", "_Open File...", "<Control>o",
                 "Open the selected file (can read ISO CNC G-Code, HPGL PLT, DXF and Vantrel XML files).",
                 G_CALLBACK(on_open_file_activate)),
    plainCommand("on_merge_file_activate", "_Merge File...", "", "Merge drawing file with existing file.",
                 G_CALLBACK(on_merge_file_activate)),
    plainCommand("on_download_from_server_activate", "_Download from Server...", "<Control>s",
                 "Download a specific job from a QorProd server.",
                 G_CALLBACK(on_download_from_server_activate)),
    plainCommand("on_pool_server_jobs_activate", "_Get Next Server Job", "F7",
                 "Get next job from a QorProd server.", G_CALLBACK(on_pool_server_jobs_activate)),
    plainCommand("on_clear_server_jobs_queue_activate", "_Clear Server Jobs Queue", "",
                 "Clear pending QorProd server jobs queue.", G_CALLBACK(on_clear_server_jobs_queue_activate)),
    plainCommand("on_reload_job_from_server_activate", "Reload Job from Server", "",
                 "Reload current job from QorProd server.", G_CALLBACK(on_reload_job_from_server_activate)),
    plainCommand("on_top_used_files_activate", "Top of most used files...", "F9",
                 "Fast menu to most used programs.", G_CALLBACK(on_top_used_files_activate)),
    plainCommand("on_open_image_activate", "Open Engraving Image...", "", "Open an engraving image file.",
                 G_CALLBACK(on_open_image_activate)),
    plainCommand("on_discard_image_activate", "Discard Image", "", "Discard engraving Image.",
                 G_CALLBACK(on_discard_image_activate)),
    plainCommand("on_save_cnc_file_activate", "_Save CNC File...", "",
                 "Save current job to a G-Code CNC File.", G_CALLBACK(on_save_cnc_file_activate)),
    plainCommand("on_save_to_top_activate", "_Save to Top...", "", "Save current job to Top.",
                 G_CALLBACK(on_save_to_top_activate)),
    plainCommand("on_edit_program_file_activate", "Edit Program File...", "",
                 "Use an external text editor to open the current cut file.",
                 G_CALLBACK(on_edit_program_file_activate)),
    plainCommand("on_next_page_activate", "Next Page", "", "Move to Next Page on multi-page jobs.",
                 G_CALLBACK(on_next_page_activate)),
    plainCommand("on_previous_page_activate", "Previous Page", "",
                 "Move to Previous Page on multi-page jobs.", G_CALLBACK(on_previous_page_activate)),
    plainCommand("on_rewind_activate", "Rewind", "", "Rewind to first page on multi-page jobs.",
                 G_CALLBACK(on_rewind_activate)),
    plainCommand("on_goto_page_nr_activate", "Goto Page Nr.", "", "Skip to a specific page.",
                 G_CALLBACK(on_goto_page_nr_activate)),
    plainCommand("on_set_job_repetitions_activate", "Set Job Repetitions", "",
                 "Execute the same program N Times.", G_CALLBACK(on_set_job_repetitions_activate)),
    plainCommand("on_settings_activate", "_Settings...", "F11", "Change working parameters.",
                 G_CALLBACK(on_settings_activate)),
    plainCommand("on_working_parameters_activate", "_Working Parameters...", "<Shift>F11",
                 "Define working parameters.", G_CALLBACK(on_working_parameters_activate)),
    plainCommand("on_console_setup_activate", "Console Setup...", "", "Setup Auxiliary Console Controls.",
                 G_CALLBACK(on_console_setup_activate)),
    plainCommand("on_server_setup_activate", "Server Setup...", "", "Setup Network Command Server.",
                 G_CALLBACK(on_server_setup_activate)),
    plainCommand("on_tool_warehouse_setup_activate", "Tools and Materials Table Setup...", "<Control>F11",
                 "Tool Warehouse and Material Settings.", G_CALLBACK(on_tool_warehouse_setup_activate)),
    plainCommand("on_vision_settings_activate", "Vision Settings...", "", "Setup Machine Vision.",
                 G_CALLBACK(on_vision_settings_activate)),
    checkCommand("on_multi_head_swa_slave_activate", "Multi-head SWA Slave",
                 "Multiple head shared-working-area slave mode.",
                 G_CALLBACK(on_multi_head_swa_slave_activate)),
    plainCommand("on_multihead_shared_work_area_settings_activate", "Multi-head Shared Work-Area Settings...",
                 "", "Multiple head machine settings.",
                 G_CALLBACK(on_multihead_shared_work_area_settings_activate)),
    plainCommand("on_exit_activate", "_Exit", "<Control>x", "Leave this application.",
                 G_CALLBACK(on_exit_activate)),
    // Edit
    plainCommand("on_unselect_activate", "_Unselect", "", "Unselect selected lines.",
                 G_CALLBACK(on_unselect_activate)),
    plainCommand("on_invert_selection_activate", "_Invert Selection", "<Control>i",
                 "Select all lines except the previous selection.", G_CALLBACK(on_invert_selection_activate)),
    plainCommand("on_select_all_activate", "Select _All", "<Control>a", "Select All lines.",
                 G_CALLBACK(on_select_all_activate)),
    plainCommand("on_sel_by_tool_activate:1", "Tool 1", "", "Select all tool 1 lines.",
                 G_CALLBACK(on_sel_by_tool_activate), 1),
    plainCommand("on_sel_by_tool_activate:2", "Tool 2", "", "Select all tool 2 lines.",
                 G_CALLBACK(on_sel_by_tool_activate), 2),
    plainCommand("on_sel_by_tool_activate:3", "Tool 3", "", "Select all tool 3 lines.",
                 G_CALLBACK(on_sel_by_tool_activate), 3),
    plainCommand("on_sel_by_tool_activate:4", "Tool 4", "", "Select all tool 4 lines.",
                 G_CALLBACK(on_sel_by_tool_activate), 4),
    plainCommand("on_sel_by_tool_activate:5", "Tool 5", "", "Select all tool 5 lines.",
                 G_CALLBACK(on_sel_by_tool_activate), 5),
    plainCommand("on_delete_selected_lines_activate", "_Delete Selected Lines", "<Control>Delete",
                 "Delete selected lines.", G_CALLBACK(on_delete_selected_lines_activate)),
    plainCommand("on_disable_lines_activate", "Disable Lines", "<Control><Shift>d",
                 "Disable selected lines (will not be executed).", G_CALLBACK(on_disable_lines_activate)),
    plainCommand("on_enable_lines_activate", "Enable Lines", "<Control>e",
                 "Enable selected lines (will be executed).", G_CALLBACK(on_enable_lines_activate)),
    plainCommand("on_select_disabled_lines_activate", "Select Disabled Lines", "",
                 "Select all disabled lines", G_CALLBACK(on_select_disabled_lines_activate)),
    plainCommand("on_change_tool_activate", "Change _Tool...", "", "Change tool on selected lines.",
                 G_CALLBACK(on_change_tool_activate)),
    plainCommand("on_change_speed_activate", "Change _Speed...", "", "Change Speed on selected lines.",
                 G_CALLBACK(on_change_speed_activate)),
    plainCommand("on_change_depth_activate", "Change Milling Depth...", "",
                 "Change milling depth on selected lines (relative to G54 Z origin).",
                 G_CALLBACK(on_change_depth_activate)),
    plainCommand("on_change_n_passes_activate", "Change N. Passes...", "",
                 "Change number of execution passes.", G_CALLBACK(on_change_n_passes_activate)),
    plainCommand("on_change_coordinate_system_activate", "Change Coordinate System...", "",
                 "Change coordinate system origin (G53-G59).",
                 G_CALLBACK(on_change_coordinate_system_activate)),
    plainCommand("on_change_tool_radius_activate", "Change Tool Radius", "",
                 "Change Tool Radius on selected line's Tool.", G_CALLBACK(on_change_tool_radius_activate)),
    plainCommand("on_change_all_parameters_activate", "Change All Parameters...", "<Control>p",
                 "Change all parameters on selected lines.", G_CALLBACK(on_change_all_parameters_activate)),
    plainCommand("on_measure_line_extents_activate", "Measure Line Extents", "", "Measure line dimension.",
                 G_CALLBACK(on_measure_line_extents_activate)),
    plainCommand("on_exact_move_activate", "Precision Move", "", "Move selected lines an exact distance.",
                 G_CALLBACK(on_exact_move_activate)),
    plainCommand("on_exact_rotate_activate", "Precision Rotate", "", "Rotate selected lines an exact angle.",
                 G_CALLBACK(on_exact_rotate_activate)),
    plainCommand("on_absolute_move_selection_activate", "Absolute Move Selection", "",
                 "Move selecting low-left corner to absolute position.",
                 G_CALLBACK(on_absolute_move_selection_activate)),
    plainCommand("on_drag_and_rotate_activate", "_Drag & Rotate", "F8",
                 "Drag and Rotate selected Lines with the mouse pointer. Use the mouse wheel to rotate.",
                 G_CALLBACK(on_drag_and_rotate_activate)),
    plainCommand("on_position_engrave_image_activate", "Drag&Rot Engrave Image", "",
                 "Drag and rotate engrave image or directly edit each corner positions.",
                 G_CALLBACK(on_position_engrave_image_activate)),
    plainCommand("on_move_nearest_to_point_activate", "Move Nearest to Point", "<Shift>F8",
                 "Move nearest line to pointed location", G_CALLBACK(on_move_nearest_to_point_activate)),
    plainCommand("on_draw_lines_activate", "Draw Lines", "", "Draw new lines.",
                 G_CALLBACK(on_draw_lines_activate)),
    plainCommand("on_create_array_activate", "Create Array...", "", "Create an array using selected lines.",
                 G_CALLBACK(on_create_array_activate)),
    checkCommand("on_use_2d_drawing_import_tool_table_activate", "Use 2D-Drawing Import Tool Table",
                 "Apply rules on tool convertion table.",
                 G_CALLBACK(on_use_2d_drawing_import_tool_table_activate)),
    plainCommand("on_tool_convertion_activate", "2D Draw Import Tool Settings...", "",
                 "Tool settings used whem importing 2D files.", G_CALLBACK(on_tool_convertion_activate)),
    // Control
    plainCommand("on_start_activate", "_Start", "F2", "Start cutting/plotting.",
                 G_CALLBACK(on_start_activate)),
    plainCommand("on_pause_activate", "_Pause", "F3", "Pause cutting/plotting.",
                 G_CALLBACK(on_pause_activate)),
    plainCommand("on_emergency_stop_activate", "_Emergency Stop", "F4", "Emergency stop.",
                 G_CALLBACK(on_emergency_stop_activate)),
    plainCommand("on_forced_start_activate", "_Force Start", "<Shift>F2",
                 "Start executing without waiting for workarea ready.", G_CALLBACK(on_forced_start_activate)),
    plainCommand("on_interrupt_execution_activate", "_Interrupt Execution", "<Control>F4",
                 "Stop executing program as soon as possible.", G_CALLBACK(on_interrupt_execution_activate)),
    plainCommand("on_define_restart_point_activate", "_Define Restart Point", "",
                 "Define a point to restart execution after an interruption.",
                 G_CALLBACK(on_define_restart_point_activate)),
    plainCommand("on_simulation_start_without_tools_activate", "Simulation Start without Tools", "",
                 "Execute program without enabling tools.",
                 G_CALLBACK(on_simulation_start_without_tools_activate)),
    plainCommand("on_move_home_activate", "Move _Home", "F5", "Move to origin/home position.",
                 G_CALLBACK(on_move_home_activate)),
    plainCommand("on_goto_park_position_activate", "Goto Park Position", "<Shift>F5",
                 "Move machine to park/home postion.", G_CALLBACK(on_goto_park_position_activate)),
    plainCommand("on_fast_move_home_activate", "Fast Move Home", "<Control>F3",
                 "Move home fast (use with caution: only when head position has not been manualy moved)",
                 G_CALLBACK(on_fast_move_home_activate)),
    plainCommand("on_manual_controls_activate", "_Manual Controls...", "F6",
                 "Manual move the cutting/plotting head.", G_CALLBACK(on_manual_controls_activate)),
    plainCommand("on_manual_jog_activate", "Manual _Jog...", "<Shift>F6", "Manual Jog (keyboard move)",
                 G_CALLBACK(on_manual_jog_activate)),
    plainCommand("on_manual_z_adjustment_activate", "Manual _Z Adjustment...", "<Control>F6",
                 "On the fly Z adjustment", G_CALLBACK(on_manual_z_adjustment_activate)),
    plainCommand("on_manual_radial_adjustment_activate", "Manual Radial Adjustment", "<Control><Shift>F6",
                 "On the fly radial adjustment", G_CALLBACK(on_manual_radial_adjustment_activate)),
    plainCommand("on_auto_measure_tool_length1_activate", "Auto Measure _Tool Length", "<Control>F5",
                 "Perform Tool Lenght Measuring", G_CALLBACK(on_auto_measure_tool_length1_activate)),
    plainCommand("on_auto_measure_tool_radius_activate", "Auto Measure Tool Radius", "<Control><Shift>F5",
                 "Perform Tool Radius Measuring", G_CALLBACK(on_auto_measure_tool_radius_activate)),
    plainCommand("on_auto_measure_material_thickness_activate", "_Auto Measure Material Thickness",
                 "<Control>F2", "Masure material thickness and download a job from server.",
                 G_CALLBACK(on_auto_measure_material_thickness_activate)),
    plainCommand("on_locate_targets_activate", "Locate Targets", "<Shift>F12",
                 "Use vision system to locate targets.", G_CALLBACK(on_locate_targets_activate)),
    plainCommand("on_engrave_image_activate", "Engrave _Image...", "", "Engrave an Image",
                 G_CALLBACK(on_engrave_image_activate)),
    plainCommand("on_drill_cutting_table_activate", "Drill Suction Holes...", "",
                 "Drill a vacuum hole's grid over the entire cutting area.",
                 G_CALLBACK(on_drill_cutting_table_activate)),
    plainCommand("on_equalize_cutting_table_activate", "E_qualize Cutting Table...", "",
                 "Equalize table working area surface level.",
                 G_CALLBACK(on_equalize_cutting_table_activate)),
    plainCommand("on_calculate_exec_time_activate", "Calculate E_xecution Time", "",
                 "Simulate execution and caculate execution time.",
                 G_CALLBACK(on_calculate_exec_time_activate)),
    plainCommand("on_clear_workpiece_rotation_activate", "Clear Workpiece Rotation", "",
                 "Clear Current Workpeice Rotation (R Key during Jog)",
                 G_CALLBACK(on_clear_workpiece_rotation_activate)),
    plainCommand("on_workpiece_rotation_coordsys_activate:coordsys",
                 "Workpiece Rotation (center = G54,G55,...)", "",
                 "Rotate workpiece around G54,...,G59 origin.",
                 G_CALLBACK(on_workpiece_rotation_coordsys_activate), 0),
    plainCommand("on_workpiece_rotation_coordsys_activate:currpos",
                 "Workpiece Rotation (Center = Current Position)", "",
                 "Manually define a Workpiece Rotation (Full CNC Mode Only)",
                 G_CALLBACK(on_workpiece_rotation_coordsys_activate), 1),
    plainCommand("on_repeat_workpiece_rotation_activate", "Repeat workpiece rotation", "", "",
                 G_CALLBACK(on_repeat_workpiece_rotation_activate)),
    // Operation
    plainCommand("on_disable_drives_activate", "_Disable Drives", "<Shift>F10",
                 "Go to offline mode and disable motor drives.", G_CALLBACK(on_disable_drives_activate)),
    plainCommand("on_reneable_drives_activate", "_Reenable Drives", "<Control>F10",
                 "Reenable drives after Disable or Emergecy Button Pressed (only supported with QorDrive V3)",
                 G_CALLBACK(on_reneable_drives_activate)),
    plainCommand("on_auxiliary_console_activate", "Auxiliary _Console...", "",
                 "Use the auxiliary console to manualy enable/disable outputs.",
                 G_CALLBACK(on_auxiliary_console_activate)),
    plainCommand("on_escape_from_material_activate", "_Escape From Material _2mm", "",
                 "Move tool 2mm out of material (only in full-cnc mode).",
                 G_CALLBACK(on_escape_from_material_activate)),
    plainCommand("on_slow_jog_activate", "_Slow Jog", "", "Slow Jog to remove tools inside materials",
                 G_CALLBACK(on_slow_jog_activate)),
    plainCommand("on_execute_gcode_activate", "_Interactive GCode", "<Control><Shift>space",
                 "Manualy enter a GCode command.", G_CALLBACK(on_execute_gcode_activate)),
    plainCommand("on_enable_vacuum_activate", "Enable Vacuum", "<Control>v", "Enable vacuum pump.",
                 G_CALLBACK(on_enable_vacuum_activate)),
    plainCommand("on_disable_vacuum_activate", "Disable Vacuum", "<Control><Shift>v", "Disable Vacuum Pump",
                 G_CALLBACK(on_disable_vacuum_activate)),
    plainCommand("on_feed_roll_page_activate", "Feed Roll Page", "", "Feed one material roll page.",
                 G_CALLBACK(on_feed_roll_page_activate)),
    plainCommand("on_unload_tool_in_use_activate", "_Unload Tool In Use", "", "Unload Tool",
                 G_CALLBACK(on_unload_tool_in_use_activate)),
    plainCommand("on_load_tool_nr_activate", "_Load Tool Nr", "", "Load Tool",
                 G_CALLBACK(on_load_tool_nr_activate)),
    plainCommand("on_force_loaded_tool_activate", "_Force Loaded Tool", "",
                 "Change/Load tool (with automatic tool changing).",
                 G_CALLBACK(on_force_loaded_tool_activate)),
    plainCommand("on_add_contour_line_activate", "Draw Contour Line", "",
                 "Draw a material border/contour line.", G_CALLBACK(on_add_contour_line_activate)),
    plainCommand("on_clear_contour_lines_activate", "Clear Contour Lines", "",
                 "Erase all material contour lines.", G_CALLBACK(on_clear_contour_lines_activate)),
    plainCommand("on_define_material_thichness_activate", "Define Material Thichness", "",
                 "Define material thickness manually", G_CALLBACK(on_define_material_thichness_activate)),
    plainCommand("on_edit_tool_approach_depth1_activate", "Edit Tool Approach Depth", "",
                 "Chage tool approach, depth and clearance Z coordinates.",
                 G_CALLBACK(on_edit_tool_approach_depth1_activate)),
    // View
    plainCommand("on_zoom_window_activate", "Zoom _Window", "", "Zoom over a selected area.",
                 G_CALLBACK(on_zoom_window_activate)),
    plainCommand("on_zoom_out_activate", "Zoom _Out", "", "Zoom out 2X.", G_CALLBACK(on_zoom_out_activate)),
    plainCommand("on_view_extents_activate", "View Full _Table", "", "View entire working area.",
                 G_CALLBACK(on_view_extents_activate)),
    plainCommand("on_view_program_extents1_activate", "View _Program Extents", "",
                 "View all program extents.", G_CALLBACK(on_view_program_extents1_activate)),
    plainCommand("on_follow_cutting_head_activate", "Follow Machine Head", "",
                 "Zoom to follow the machine head.", G_CALLBACK(on_follow_cutting_head_activate)),
    radioCommand("on_miniminal_view_activate", "layout", "Miniminal View", "Show minimal interface.",
                 G_CALLBACK(on_miniminal_view_activate)),
    radioCommand("on_expanded_view_activate", "layout", "Expanded View", "Show expanded interface.",
                 G_CALLBACK(on_expanded_view_activate)),
    checkCommand("on_show_grid_activate", "Show _Grid", "Show grid.", G_CALLBACK(on_show_grid_activate)),
    plainCommand("on__3d_view_activate", "3D View...", "", "Open 3D view window.",
                 G_CALLBACK(on__3d_view_activate)),
    plainCommand("on_load_table_image_activate", "Capture Table Image", "F12", "Capture a table image.",
                 G_CALLBACK(on_load_table_image_activate)),
    radioCommand("on_view_buttons_as_text_activate", "toolbar style", "Show Text",
                 "Toolbar buttons with text only.", G_CALLBACK(on_view_buttons_as_text_activate)),
    radioCommand("on_view_buttons_as_icons_activate", "toolbar style", "Show Icons",
                 "Toolbar buttons with icons only.", G_CALLBACK(on_view_buttons_as_icons_activate)),
    radioCommand("on_show_both1_activate", "toolbar style", "Show Both",
                 "Toolbar buttons with text and icons.", G_CALLBACK(on_show_both1_activate)),
    // Help
    plainCommand("on_about_activate", "_About...", "F1", "About qorcontrol.", G_CALLBACK(on_about_activate)),
    // The toolbars' own commands; their other buttons share the menus' actions.
    plainCommand("on_open_button_clicked", "Open", "",
                 "Open the selected file (can read ISO CNC G-Code, HPGL PLT, DXF and Vantrel XML files).",
                 G_CALLBACK(on_open_button_clicked)),
    plainCommand("on_top_button_clicked", "Top", "", "Top of the most frequently used programs.",
                 G_CALLBACK(on_top_button_clicked)),
    plainCommand("on_stop_button_clicked", "StopJob", "", "Stop/Interrupt running jog",
                 G_CALLBACK(on_stop_button_clicked)),
    plainCommand("on_home_button_clicked", "Home", "", "Move Home.", G_CALLBACK(on_home_button_clicked), 1),
    plainCommand("on_jog_button_clicked", "Jog", "", "Manual Jog.", G_CALLBACK(on_jog_button_clicked)),
};

// The default maker. The integer travels inside the pointer itself, so nothing is allocated for it
// and no destroy function is needed; a handler must read it back with GPOINTER_TO_INT and must not
// dereference it. For "on_sel_by_tool_activate:3" the data is 3, so the handler shared by the five
// tool rows is called with the action first and the pointer form of 3 last.
GClosure* tableActionClosure(const ActionRow& row) {
    // A new closure starts with a floating reference, which the signal connection takes over, so
    // connectActions has nothing to release. Null for a row without a handler is the signal that
    // keeps its action insensitive.
    return row.handler ? g_cclosure_new(row.handler, GINT_TO_POINTER(row.data), nullptr) : nullptr;
}

// Shared by the whole process and read by connectActions at the moment it runs. It has no lock, so
// it should be changed from the thread that builds the interface. It starts at the table's own
// handlers, so a program that installs nothing gets the real commands.
ActionClosureMaker g_action_closure_maker = tableActionClosure;

// Translates a table text when an action is made, not when the table is built: the rows are
// initialised before main, too early for a language to have been chosen. Whatever catalogueText
// depends on must therefore be set up before makeActionGroup, and an action keeps the text it was
// made with.
const char* actionText(const char* text) {
    // The first character is read without a null check, so a row must use "" and not a null
    // pointer for a text it lacks. An empty text skips the lookup and becomes null, which GTK
    // takes as no label or no tooltip.
    return *text ? catalogueText(kTextDomain, text) : nullptr;
}

// Returns a reference the caller owns, which addToActionGroup later drops. The row's full name,
// including any ':' suffix, becomes the action's name, because connectActions looks it up by
// exactly that string. radioValue matters for radio rows only; the other kinds ignore it.
GtkAction* newActionOfRow(const ActionRow& row, int radioValue) {
    const char* label = actionText(row.label);
    const char* tooltip = actionText(row.tooltip);
    // There is no default branch, so a compiler that checks switches over enums can point out a
    // kind added to ActionKind but not handled here. Without a case, a new kind would drop out of
    // the switch and become a plain action.
    switch (row.kind) {
        case ActionKind::Check:
            // The last argument of these constructors is a stock id; null means that neither icon
            // nor text is taken from GTK's stock items, and the look comes from the row alone.
            return GTK_ACTION(gtk_toggle_action_new(row.name, label, tooltip, nullptr));
        case ActionKind::Radio:
            // The value tells the members of one radio group apart. It does not choose which
            // member starts on; joinRadioGroup settles that afterwards.
            return GTK_ACTION(gtk_radio_action_new(row.name, label, tooltip, nullptr, radioValue));
        case ActionKind::Plain:
            break;
    }
    return gtk_action_new(row.name, label, tooltip, nullptr);
}

// Adds the action to the group; an action with a key gets it in accelGroup. An action without one gets
// no accelerator path either, so its menu item shows no key.
void addToActionGroup(GtkActionGroup* group, GtkAction* action, const ActionRow& row,
                      GtkAccelGroup* accelGroup) {
    // Tests the first character, so here too the row must hold "" and not null when it has no key.
    if (*row.accelerator) {
        // This call gives the action its accelerator path and registers the key for it. It has to
        // come before gtk_action_connect_accelerator, which installs nothing for an action that
        // lacks a path or an accelerator group.
        gtk_action_group_add_action_with_accel(group, action, row.accelerator);
        gtk_action_set_accel_group(action, accelGroup);
        // The last of three steps: path and key, then accelerator group, then the connection. The
        // key works only in a window to which the same accelGroup has been added, which is left to
        // the caller.
        gtk_action_connect_accelerator(action);
    } else {
        gtk_action_group_add_action(group, action);
    }
    // Starts every action off, so neither a menu item nor a key can trigger a command between the
    // two passes. For a row that gets no closure this is already the final state.
    gtk_action_set_sensitive(action, FALSE);
    // The group took its own reference when the action was added, so the one from creation is
    // dropped here and the group becomes the owner. It must stay after the calls above. The raw
    // pointers kept in makeActionGroup's radio map remain valid for the same reason: the group
    // still holds the actions.
    g_object_unref(action);
}

// The radio members join their group as they are made; each is set active in turn, so the last one
// of each group ends on, before anything is connected.
void joinRadioGroup(GtkRadioAction* action, const char* group, std::map<std::string, GtkRadioAction*>& last) {
    // Indexing creates a null entry the first time a group is seen, and the reference binds to the
    // map slot itself, so the assignment to previous below updates the map for the next member.
    GtkRadioAction*& previous = last[group];
    // The first member of a group has nothing to join and stays alone in its own list until the
    // second one arrives.
    if (previous) {
        // The list is fetched again from the previous member at each join, because GTK changes its
        // head as members are added; a list pointer saved from an earlier call could leave members
        // out.
        gtk_radio_action_set_group(action, gtk_radio_action_get_group(previous));
    }
    previous = action;
    // Must follow the join, since only then does switching this member on switch the earlier one
    // off. With "toolbar style", Show Text goes on, then Show Icons replaces it, then Show Both,
    // which stays on; in "layout" Expanded View ends on. Reordering radio rows in the table
    // therefore changes the initial choice. Each switch emits "activate", so doing this after
    // connectActions would run the handlers.
    gtk_toggle_action_set_active(GTK_TOGGLE_ACTION(action), TRUE);
}

}  // namespace

// Returns a reference to the table itself, so callers may keep pointers to its rows; it is
// constant and is not resized. The table is filled during static initialisation, so the
// initialiser of a global in another source file must not rely on it being ready.
const std::vector<ActionRow>& actionRows() {
    return kActionRows;
}

// A linear search, fine for a table of this size but repeated on each call. The result points into
// the table, so the caller must not free it. name must not be null, because strcmp reads it.
const ActionRow* findActionRow(const char* name) {
    for (const ActionRow& row : kActionRows) {
        // The match covers the whole name, suffix included. "on_sel_by_tool_activate:2" finds its
        // row, while "on_sel_by_tool_activate" alone finds none, since each row that uses that
        // handler carries a suffix. If two rows had the same name, the first would be returned.
        if (std::strcmp(row.name, name) == 0) {
            return &row;
        }
    }
    return nullptr;
}

// Looks at the table and not at the installed maker, so a replacement maker that binds every
// action does not change the answer. With every row naming a handler, as they do here, the list is
// empty. The names are copied into strings that the caller owns.
std::vector<std::string> unboundActions() {
    std::vector<std::string> names;
    for (const ActionRow& row : kActionRows) {
        if (!row.handler) {
            names.emplace_back(row.name);
        }
    }
    return names;
}

// The caller owns the returned group and, through it, the actions; GTK must be initialised first.
// All kinds take the same route: create, join if radio, then add. Joining comes before adding
// because addToActionGroup gives up the creation reference.
GtkActionGroup* makeActionGroup(GtkAccelGroup* accelGroup) {
    // The group's name becomes part of the accelerator path of each action that has a key, so
    // renaming it also changes the paths under which GTK's accelerator map knows those keys.
    GtkActionGroup* group = gtk_action_group_new("main_window");
    // Both maps are needed only while the group is being built. This one borrows the latest member
    // of each radio group and holds no references.
    std::map<std::string, GtkRadioAction*> radioGroups;
    std::map<std::string, int> radioCounts;
    for (const ActionRow& row : kActionRows) {
        // The count starts at 0 for a new key and is raised after use, so the "layout" rows get 0
        // and 1 and the "toolbar style" rows 0, 1 and 2. Plain and check rows all count under the
        // empty key, which does no harm as newActionOfRow ignores their value.
        GtkAction* action = newActionOfRow(row, radioCounts[row.radioGroup]++);
        if (row.kind == ActionKind::Radio) {
            joinRadioGroup(GTK_RADIO_ACTION(action), row.radioGroup, radioGroups);
        }
        addToActionGroup(group, action, row, accelGroup);
    }
    return group;
}

// Expects a group from makeActionGroup and should be called once for it. GTK does not merge
// repeated connections, so a second call would add a second closure to each bound action, and one
// click would carry out the command twice.
void connectActions(GtkActionGroup* group) {
    for (const ActionRow& row : kActionRows) {
        // The pointer is borrowed from the group. makeActionGroup added an action for every row
        // under this same name, so the lookup succeeds for its groups; for another group it could
        // give null, and the calls below need a real action.
        GtkAction* action = gtk_action_group_get_action(group, row.name);
        // The maker is asked once per row and gets the whole row, so a replacement can tell apart
        // rows that share a handler by their name or data. It should return a new closure each
        // time, since the connection takes over its floating reference.
        GClosure* closure = g_action_closure_maker(row);
        if (closure) {
            // FALSE connects the closure to run in the normal stage and not after it. In a radio
            // group, choosing one member emits "activate" on the member being switched off as well
            // as on the chosen one, so a radio handler must check whether its action is active
            // before it acts.
            g_signal_connect_closure(action, "activate", closure, FALSE);
        }
        // Sensitivity follows the closure and not row.handler, so a replacement maker can enable a
        // row without a handler or leave one with a handler disabled. The call is made in both
        // cases, which makes the result independent of the action's state before.
        gtk_action_set_sensitive(action, closure != nullptr);
    }
}

// Has no effect on groups already connected, whose actions keep the closures they were given;
// install the maker before calling connectActions. The choice lasts for later groups too, until
// another call changes it.
void installActionClosureMaker(ActionClosureMaker maker) {
    // Null selects the default here, so the variable always holds a callable function and
    // connectActions can call it without a check.
    g_action_closure_maker = maker ? maker : tableActionClosure;
}
