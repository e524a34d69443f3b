// The main menu bar as built, read back from the live widget tree under Xvfb and compared with this
// test's own transcription of the menus' tables (kind, menu and place, label, accelerator, tooltip,
// action), the menus' counts, what activating each entry and typing each key runs, and the keys typed
// into the file entry, which the entry takes before the accelerators.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/actions.h"
#include "app/main_menu.h"
#include "app/main_window.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/dialogs/dialog_dump.h"
#include "tests/support/dialogs/event_senders.h"
#include "tests/support/dialogs/widget_readers.h"
#include "tests/support/gui/action_recorder.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using testsupport::ActionCall;
using testsupport::widgetName;

namespace {

// Builds the real main window and checks its menu bar from two sides: each row of kEntries is
// looked up by name and compared with its live widget, and the live tree is walked and counted,
// which also finds widgets that no row mentions. MainMenuGui builds the window with its real
// handlers; buildRecording() replaces it with one whose actions report to a recorder, so that
// activating an item or typing a key shows which action ran. MainMenuKeysGui starts from such a
// window and shows it, since keys are sent to a window on the screen.
enum class Kind { BarItem, Item, Check, Radio, Separator, Submenu };

// One expected menu widget. An empty string means that the widget has no such thing, and the tests
// compare it with the empty text or zero key that their readers return in that case. The rows of
// one menu must stand in the order of the menu itself, because the expected place is counted from
// them; rows of different menus may be mixed, as a submenu's items are between those of the menu
// around it.
struct Entry {
    const char* name;
    Kind kind;
    // The direct parent, not the menu-bar heading: sel_by_tool_1 names select_by_tool_menu,
    // although that menu hangs inside edit_menu.
    const char* menu;
    // The underscore that marks the mnemonic is part of the expected text, as in "_Open File...".
    const char* label;
    const char* accelerator;  // as the menus' tables write it: "Ctrl+Shift+space"
    const char* tooltip;
    // The action's full name. Entries that share a handler are told apart by a suffix after a
    // colon, such as "on_sel_by_tool_activate:3".
    const char* action;
    // The number the action hands to its handler: 3 for sel_by_tool_3, 1 for
    // workpiece_rotation_currpos. Rows that leave it out expect 0.
    int data = 0;
    const char* opens = "";  // the menu a menu-bar item or submenu item opens
};

// A heading of the menu bar. It has no key, tooltip or action, and opens names the menu that must
// hang below it.
Entry bar(const char* name, const char* label, const char* opens) {
    return {name, Kind::BarItem, "main_menubar", label, "", "", "", 0, opens};
}
// An item that opens a further menu: menu is where the item itself stands, opens is the menu it
// leads to. The rows of the inner menu give that second name as their own menu.
Entry submenu(const char* name, const char* menu, const char* label, const char* opens) {
    return {name, Kind::Submenu, menu, label, "", "", "", 0, opens};
}
// A separator takes up a place in its menu like any other item, so leaving its row out would shift
// the expected place of each row after it.
Entry separator(const char* name, const char* menu) {
    return {name, Kind::Separator, menu, "", "", "", ""};
}

// The menus' tables, entry by entry.
const Entry kEntries[] = {
    bar("file", "_File", "file_menu"),
    {"open_file", Kind::Item, "file_menu", "_Open File...", "Ctrl+O",
     "Open the selected file (can read ISO CNC G-Code, HPGL PLT, DXF and Vantrel XML files).",
     "on_open_file_activate"},
    {"merge_file", Kind::Item, "file_menu", "_Merge File...", "", "Merge drawing file with existing file.",
     "on_merge_file_activate"},
    separator("separator14", "file_menu"),
    {"download_from_server", Kind::Item, "file_menu", "_Download from Server...", "Ctrl+S",
     "Download a specific job from a QorProd server.", "on_download_from_server_activate"},
    {"pool_server_jobs", Kind::Item, "file_menu", "_Get Next Server Job", "F7",
     "Get next job from a QorProd server.", "on_pool_server_jobs_activate"},
    {"clear_server_jobs_queue", Kind::Item, "file_menu", "_Clear Server Jobs Queue", "",
     "Clear pending QorProd server jobs queue.", "on_clear_server_jobs_queue_activate"},
    {"reload_job_from_server", Kind::Item, "file_menu", "Reload Job from Server", "",
     "Reload current job from QorProd server.", "on_reload_job_from_server_activate"},
    separator("separador1", "file_menu"),
    {"top_used_files", Kind::Item, "file_menu", "Top of most used files...", "F9",
     "Fast menu to most used programs.", "on_top_used_files_activate"},
    separator("separador8", "file_menu"),
    {"open_image", Kind::Item, "file_menu", "Open Engraving Image...", "", "Open an engraving image file.",
     "on_open_image_activate"},
    {"discard_image", Kind::Item, "file_menu", "Discard Image", "", "Discard engraving Image.",
     "on_discard_image_activate"},
    separator("separator2", "file_menu"),
    {"save_cnc_file", Kind::Item, "file_menu", "_Save CNC File...", "",
     "Save current job to a G-Code CNC File.", "on_save_cnc_file_activate"},
    {"save_to_top", Kind::Item, "file_menu", "_Save to Top...", "", "Save current job to Top.",
     "on_save_to_top_activate"},
    {"edit_program_file", Kind::Item, "file_menu", "Edit Program File...", "",
     "Use an external text editor to open the current cut file.", "on_edit_program_file_activate"},
    separator("separador2", "file_menu"),
    {"next_page", Kind::Item, "file_menu", "Next Page", "", "Move to Next Page on multi-page jobs.",
     "on_next_page_activate"},
    {"previous_page", Kind::Item, "file_menu", "Previous Page", "",
     "Move to Previous Page on multi-page jobs.", "on_previous_page_activate"},
    {"rewind", Kind::Item, "file_menu", "Rewind", "", "Rewind to first page on multi-page jobs.",
     "on_rewind_activate"},
    {"goto_page_nr", Kind::Item, "file_menu", "Goto Page Nr.", "", "Skip to a specific page.",
     "on_goto_page_nr_activate"},
    separator("separator17", "file_menu"),
    {"set_job_repetitions", Kind::Item, "file_menu", "Set Job Repetitions", "",
     "Execute the same program N Times.", "on_set_job_repetitions_activate"},
    separator("separator4", "file_menu"),
    {"settings", Kind::Item, "file_menu", "_Settings...", "F11", "Change working parameters.",
     "on_settings_activate"},
    {"working_parameters", Kind::Item, "file_menu", "_Working Parameters...", "Shift+F11",
     "Define working parameters.", "on_working_parameters_activate"},
    {"console_setup", Kind::Item, "file_menu", "Console Setup...", "", "Setup Auxiliary Console Controls.",
     "on_console_setup_activate"},
    {"server_setup", Kind::Item, "file_menu", "Server Setup...", "", "Setup Network Command Server.",
     "on_server_setup_activate"},
    {"tool_warehouse_setup", Kind::Item, "file_menu", "Tools and Materials Table Setup...", "Ctrl+F11",
     "Tool Warehouse and Material Settings.", "on_tool_warehouse_setup_activate"},
    {"vision_settings", Kind::Item, "file_menu", "Vision Settings...", "", "Setup Machine Vision.",
     "on_vision_settings_activate"},
    separator("separator15", "file_menu"),
    {"multi_head_swa_slave", Kind::Check, "file_menu", "Multi-head SWA Slave", "",
     "Multiple head shared-working-area slave mode.", "on_multi_head_swa_slave_activate"},
    {"multihead_shared_work_area_settings", Kind::Item, "file_menu",
     "Multi-head Shared Work-Area Settings...", "", "Multiple head machine settings.",
     "on_multihead_shared_work_area_settings_activate"},
    separator("separator1", "file_menu"),
    {"exit", Kind::Item, "file_menu", "_Exit", "Ctrl+X", "Leave this application.", "on_exit_activate"},
    bar("edit", "_Edit", "edit_menu"),
    {"unselect", Kind::Item, "edit_menu", "_Unselect", "", "Unselect selected lines.",
     "on_unselect_activate"},
    {"invert_selection", Kind::Item, "edit_menu", "_Invert Selection", "Ctrl+I",
     "Select all lines except the previous selection.", "on_invert_selection_activate"},
    {"select_all", Kind::Item, "edit_menu", "Select _All", "Ctrl+A", "Select All lines.",
     "on_select_all_activate"},
    submenu("select_by_tool", "edit_menu", "Select by tool", "select_by_tool_menu"),
    {"sel_by_tool_1", Kind::Item, "select_by_tool_menu", "Tool 1", "", "Select all tool 1 lines.",
     "on_sel_by_tool_activate:1", 1},
    {"sel_by_tool_2", Kind::Item, "select_by_tool_menu", "Tool 2", "", "Select all tool 2 lines.",
     "on_sel_by_tool_activate:2", 2},
    {"sel_by_tool_3", Kind::Item, "select_by_tool_menu", "Tool 3", "", "Select all tool 3 lines.",
     "on_sel_by_tool_activate:3", 3},
    {"sel_by_tool_4", Kind::Item, "select_by_tool_menu", "Tool 4", "", "Select all tool 4 lines.",
     "on_sel_by_tool_activate:4", 4},
    {"sel_by_tool_5", Kind::Item, "select_by_tool_menu", "Tool 5", "", "Select all tool 5 lines.",
     "on_sel_by_tool_activate:5", 5},
    separator("separador3", "edit_menu"),
    {"delete_selected_lines", Kind::Item, "edit_menu", "_Delete Selected Lines", "Ctrl+Delete",
     "Delete selected lines.", "on_delete_selected_lines_activate"},
    {"disable_lines", Kind::Item, "edit_menu", "Disable Lines", "Ctrl+Shift+D",
     "Disable selected lines (will not be executed).", "on_disable_lines_activate"},
    {"enable_lines", Kind::Item, "edit_menu", "Enable Lines", "Ctrl+E",
     "Enable selected lines (will be executed).", "on_enable_lines_activate"},
    {"select_disabled_lines", Kind::Item, "edit_menu", "Select Disabled Lines", "",
     "Select all disabled lines", "on_select_disabled_lines_activate"},
    separator("separator8", "edit_menu"),
    {"change_tool", Kind::Item, "edit_menu", "Change _Tool...", "", "Change tool on selected lines.",
     "on_change_tool_activate"},
    {"change_speed", Kind::Item, "edit_menu", "Change _Speed...", "", "Change Speed on selected lines.",
     "on_change_speed_activate"},
    {"change_depth", Kind::Item, "edit_menu", "Change Milling Depth...", "",
     "Change milling depth on selected lines (relative to G54 Z origin).", "on_change_depth_activate"},
    {"change_n_passes", Kind::Item, "edit_menu", "Change N. Passes...", "",
     "Change number of execution passes.", "on_change_n_passes_activate"},
    {"change_coordinate_system", Kind::Item, "edit_menu", "Change Coordinate System...", "",
     "Change coordinate system origin (G53-G59).", "on_change_coordinate_system_activate"},
    {"change_tool_radius", Kind::Item, "edit_menu", "Change Tool Radius", "",
     "Change Tool Radius on selected line's Tool.", "on_change_tool_radius_activate"},
    {"change_all_parameters", Kind::Item, "edit_menu", "Change All Parameters...", "Ctrl+P",
     "Change all parameters on selected lines.", "on_change_all_parameters_activate"},
    separator("separador10", "edit_menu"),
    {"measure_line_extents", Kind::Item, "edit_menu", "Measure Line Extents", "", "Measure line dimension.",
     "on_measure_line_extents_activate"},
    {"exact_move", Kind::Item, "edit_menu", "Precision Move", "", "Move selected lines an exact distance.",
     "on_exact_move_activate"},
    {"exact_rotate", Kind::Item, "edit_menu", "Precision Rotate", "", "Rotate selected lines an exact angle.",
     "on_exact_rotate_activate"},
    {"absolute_move_selection", Kind::Item, "edit_menu", "Absolute Move Selection", "",
     "Move selecting low-left corner to absolute position.", "on_absolute_move_selection_activate"},
    {"drag_and_rotate", Kind::Item, "edit_menu", "_Drag & Rotate", "F8",
     "Drag and Rotate selected Lines with the mouse pointer. Use the mouse wheel to rotate.",
     "on_drag_and_rotate_activate"},
    {"position_engrave_image", Kind::Item, "edit_menu", "Drag&Rot Engrave Image", "",
     "Drag and rotate engrave image or directly edit each corner positions.",
     "on_position_engrave_image_activate"},
    {"move_nearest_to_point", Kind::Item, "edit_menu", "Move Nearest to Point", "Shift+F8",
     "Move nearest line to pointed location", "on_move_nearest_to_point_activate"},
    {"draw_lines", Kind::Item, "edit_menu", "Draw Lines", "", "Draw new lines.", "on_draw_lines_activate"},
    {"create_array", Kind::Item, "edit_menu", "Create Array...", "", "Create an array using selected lines.",
     "on_create_array_activate"},
    separator("separator5", "edit_menu"),
    {"use_2d_drawing_import_tool_table", Kind::Check, "edit_menu", "Use 2D-Drawing Import Tool Table", "",
     "Apply rules on tool convertion table.", "on_use_2d_drawing_import_tool_table_activate"},
    {"tool_convertion", Kind::Item, "edit_menu", "2D Draw Import Tool Settings...", "",
     "Tool settings used whem importing 2D files.", "on_tool_convertion_activate"},
    bar("control", "_Control", "control_menu"),
    {"start", Kind::Item, "control_menu", "_Start", "F2", "Start cutting/plotting.", "on_start_activate"},
    {"pause", Kind::Item, "control_menu", "_Pause", "F3", "Pause cutting/plotting.", "on_pause_activate"},
    {"emergency_stop", Kind::Item, "control_menu", "_Emergency Stop", "F4", "Emergency stop.",
     "on_emergency_stop_activate"},
    {"forced_start", Kind::Item, "control_menu", "_Force Start", "Shift+F2",
     "Start executing without waiting for workarea ready.", "on_forced_start_activate"},
    {"interrupt_execution", Kind::Item, "control_menu", "_Interrupt Execution", "Ctrl+F4",
     "Stop executing program as soon as possible.", "on_interrupt_execution_activate"},
    {"define_restart_point", Kind::Item, "control_menu", "_Define Restart Point", "",
     "Define a point to restart execution after an interruption.", "on_define_restart_point_activate"},
    {"simulation_start_without_tools", Kind::Item, "control_menu", "Simulation Start without Tools", "",
     "Execute program without enabling tools.", "on_simulation_start_without_tools_activate"},
    separator("separador4", "control_menu"),
    {"move_home", Kind::Item, "control_menu", "Move _Home", "F5", "Move to origin/home position.",
     "on_move_home_activate"},
    {"goto_park_position", Kind::Item, "control_menu", "Goto Park Position", "Shift+F5",
     "Move machine to park/home postion.", "on_goto_park_position_activate"},
    {"fast_move_home", Kind::Item, "control_menu", "Fast Move Home", "Ctrl+F3",
     "Move home fast (use with caution: only when head position has not been manualy moved)",
     "on_fast_move_home_activate"},
    separator("separator11", "control_menu"),
    {"manual_controls", Kind::Item, "control_menu", "_Manual Controls...", "F6",
     "Manual move the cutting/plotting head.", "on_manual_controls_activate"},
    {"manual_jog", Kind::Item, "control_menu", "Manual _Jog...", "Shift+F6", "Manual Jog (keyboard move)",
     "on_manual_jog_activate"},
    {"manual_z_adjustment", Kind::Item, "control_menu", "Manual _Z Adjustment...", "Ctrl+F6",
     "On the fly Z adjustment", "on_manual_z_adjustment_activate"},
    {"manual_radial_adjustment", Kind::Item, "control_menu", "Manual Radial Adjustment", "Ctrl+Shift+F6",
     "On the fly radial adjustment", "on_manual_radial_adjustment_activate"},
    {"auto_measure_tool_length1", Kind::Item, "control_menu", "Auto Measure _Tool Length", "Ctrl+F5",
     "Perform Tool Lenght Measuring", "on_auto_measure_tool_length1_activate"},
    {"auto_measure_tool_radius", Kind::Item, "control_menu", "Auto Measure Tool Radius", "Ctrl+Shift+F5",
     "Perform Tool Radius Measuring", "on_auto_measure_tool_radius_activate"},
    {"auto_measure_material_thickness", Kind::Item, "control_menu", "_Auto Measure Material Thickness",
     "Ctrl+F2", "Masure material thickness and download a job from server.",
     "on_auto_measure_material_thickness_activate"},
    separator("separador7", "control_menu"),
    {"locate_targets", Kind::Item, "control_menu", "Locate Targets", "Shift+F12",
     "Use vision system to locate targets.", "on_locate_targets_activate"},
    separator("separator12", "control_menu"),
    {"engrave_image", Kind::Item, "control_menu", "Engrave _Image...", "", "Engrave an Image",
     "on_engrave_image_activate"},
    separator("separator3", "control_menu"),
    {"drill_cutting_table", Kind::Item, "control_menu", "Drill Suction Holes...", "",
     "Drill a vacuum hole's grid over the entire cutting area.", "on_drill_cutting_table_activate"},
    {"equalize_cutting_table", Kind::Item, "control_menu", "E_qualize Cutting Table...", "",
     "Equalize table working area surface level.", "on_equalize_cutting_table_activate"},
    separator("separador12", "control_menu"),
    {"calculate_exec_time", Kind::Item, "control_menu", "Calculate E_xecution Time", "",
     "Simulate execution and caculate execution time.", "on_calculate_exec_time_activate"},
    separator("separator16", "control_menu"),
    submenu("workpiece_rotation", "control_menu", "Workpiece Rotation", "workpiece_rotation_menu"),
    {"clear_workpiece_rotation", Kind::Item, "workpiece_rotation_menu", "Clear Workpiece Rotation", "",
     "Clear Current Workpeice Rotation (R Key during Jog)", "on_clear_workpiece_rotation_activate"},
    {"workpiece_rotation_coordsys", Kind::Item, "workpiece_rotation_menu",
     "Workpiece Rotation (center = G54,G55,...)", "", "Rotate workpiece around G54,...,G59 origin.",
     "on_workpiece_rotation_coordsys_activate:coordsys"},
    {"workpiece_rotation_currpos", Kind::Item, "workpiece_rotation_menu",
     "Workpiece Rotation (Center = Current Position)", "",
     "Manually define a Workpiece Rotation (Full CNC Mode Only)",
     "on_workpiece_rotation_coordsys_activate:currpos", 1},
    {"repeat_workpiece_rotation", Kind::Item, "workpiece_rotation_menu", "Repeat workpiece rotation", "", "",
     "on_repeat_workpiece_rotation_activate"},
    bar("operation", "_Operation", "operation_menu"),
    {"disable_drives", Kind::Item, "operation_menu", "_Disable Drives", "Shift+F10",
     "Go to offline mode and disable motor drives.", "on_disable_drives_activate"},
    {"reneable_drives", Kind::Item, "operation_menu", "_Reenable Drives", "Ctrl+F10",
     "Reenable drives after Disable or Emergecy Button Pressed (only supported with QorDrive V3)",
     "on_reneable_drives_activate"},
    {"auxiliary_console", Kind::Item, "operation_menu", "Auxiliary _Console...", "",
     "Use the auxiliary console to manualy enable/disable outputs.", "on_auxiliary_console_activate"},
    {"escape_from_material", Kind::Item, "operation_menu", "_Escape From Material _2mm", "",
     "Move tool 2mm out of material (only in full-cnc mode).", "on_escape_from_material_activate"},
    {"slow_jog", Kind::Item, "operation_menu", "_Slow Jog", "", "Slow Jog to remove tools inside materials",
     "on_slow_jog_activate"},
    {"execute_gcode", Kind::Item, "operation_menu", "_Interactive GCode", "Ctrl+Shift+space",
     "Manualy enter a GCode command.", "on_execute_gcode_activate"},
    separator("separator9", "operation_menu"),
    {"enable_vacuum", Kind::Item, "operation_menu", "Enable Vacuum", "Ctrl+V", "Enable vacuum pump.",
     "on_enable_vacuum_activate"},
    {"disable_vacuum", Kind::Item, "operation_menu", "Disable Vacuum", "Ctrl+Shift+V", "Disable Vacuum Pump",
     "on_disable_vacuum_activate"},
    {"feed_roll_page", Kind::Item, "operation_menu", "Feed Roll Page", "", "Feed one material roll page.",
     "on_feed_roll_page_activate"},
    separator("separator10", "operation_menu"),
    submenu("tool_loading1", "operation_menu", "Tool _Loading", "tool_loading1_menu"),
    {"unload_tool_in_use", Kind::Item, "tool_loading1_menu", "_Unload Tool In Use", "", "Unload Tool",
     "on_unload_tool_in_use_activate"},
    {"load_tool_nr", Kind::Item, "tool_loading1_menu", "_Load Tool Nr", "", "Load Tool",
     "on_load_tool_nr_activate"},
    {"force_loaded_tool", Kind::Item, "tool_loading1_menu", "_Force Loaded Tool", "",
     "Change/Load tool (with automatic tool changing).", "on_force_loaded_tool_activate"},
    separator("separator6", "operation_menu"),
    {"add_contour_line", Kind::Item, "operation_menu", "Draw Contour Line", "",
     "Draw a material border/contour line.", "on_add_contour_line_activate"},
    {"clear_contour_lines", Kind::Item, "operation_menu", "Clear Contour Lines", "",
     "Erase all material contour lines.", "on_clear_contour_lines_activate"},
    separator("separator7", "operation_menu"),
    {"define_material_thichness", Kind::Item, "operation_menu", "Define Material Thichness", "",
     "Define material thickness manually", "on_define_material_thichness_activate"},
    separator("separator13", "operation_menu"),
    {"edit_tool_approach_depth1", Kind::Item, "operation_menu", "Edit Tool Approach Depth", "",
     "Chage tool approach, depth and clearance Z coordinates.", "on_edit_tool_approach_depth1_activate"},
    bar("view", "_View", "view_menu"),
    {"zoom_window", Kind::Item, "view_menu", "Zoom _Window", "", "Zoom over a selected area.",
     "on_zoom_window_activate"},
    {"zoom_out", Kind::Item, "view_menu", "Zoom _Out", "", "Zoom out 2X.", "on_zoom_out_activate"},
    {"view_extents", Kind::Item, "view_menu", "View Full _Table", "", "View entire working area.",
     "on_view_extents_activate"},
    {"view_program_extents1", Kind::Item, "view_menu", "View _Program Extents", "",
     "View all program extents.", "on_view_program_extents1_activate"},
    {"follow_cutting_head", Kind::Item, "view_menu", "Follow Machine Head", "",
     "Zoom to follow the machine head.", "on_follow_cutting_head_activate"},
    separator("separador11", "view_menu"),
    {"miniminal_view", Kind::Radio, "view_menu", "Miniminal View", "", "Show minimal interface.",
     "on_miniminal_view_activate"},
    {"expanded_view", Kind::Radio, "view_menu", "Expanded View", "", "Show expanded interface.",
     "on_expanded_view_activate"},
    {"show_grid", Kind::Check, "view_menu", "Show _Grid", "", "Show grid.", "on_show_grid_activate"},
    {"_3d_view", Kind::Item, "view_menu", "3D View...", "", "Open 3D view window.", "on__3d_view_activate"},
    separator("separador9", "view_menu"),
    {"load_table_image", Kind::Item, "view_menu", "Capture Table Image", "F12", "Capture a table image.",
     "on_load_table_image_activate"},
    separator("separador6", "view_menu"),
    submenu("toolbar", "view_menu", "Toolbar Buttons", "toolbar_menu"),
    {"view_buttons_as_text", Kind::Radio, "toolbar_menu", "Show Text", "", "Toolbar buttons with text only.",
     "on_view_buttons_as_text_activate"},
    {"view_buttons_as_icons", Kind::Radio, "toolbar_menu", "Show Icons", "",
     "Toolbar buttons with icons only.", "on_view_buttons_as_icons_activate"},
    {"show_both1", Kind::Radio, "toolbar_menu", "Show Both", "", "Toolbar buttons with text and icons.",
     "on_show_both1_activate"},
    bar("help", "_Help", "help_menu"),
    {"about", Kind::Item, "help_menu", "_About...", "F1", "About qorcontrol.", "on_about_activate"},
};

// The kinds that carry an action. Headings, submenu items and separators must have none, and
// activating them must run nothing.
bool activatable(const Entry& e) {
    return e.kind == Kind::Item || e.kind == Kind::Check || e.kind == Kind::Radio;
}

// Reads the kind back from the widget's class and surroundings, so that it can be compared with
// the table. The special classes are tested first, because each of them is a GtkMenuItem too and
// would otherwise end up as a plain item.
Kind kindOf(GtkWidget* widget) {
    if (GTK_IS_SEPARATOR_MENU_ITEM(widget)) {
        return Kind::Separator;
    }
    if (GTK_IS_CHECK_MENU_ITEM(widget)) {
        // GTK's radio items derive from its check items, so the class test above lets both in; the
        // way the mark is drawn separates them.
        return gtk_check_menu_item_get_draw_as_radio(GTK_CHECK_MENU_ITEM(widget)) ? Kind::Radio : Kind::Check;
    }
    if (gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget))) {
        // Both kinds open a menu and differ only in where they stand: "file" sits in the bar
        // itself, "toolbar" inside view_menu.
        return GTK_IS_MENU_BAR(widget->parent) ? Kind::BarItem : Kind::Submenu;
    }
    return Kind::Item;
}

// "Ctrl+Shift+space" as GTK keeps it: the lower-case key and the modifiers.
GtkAccelKey parseAccelerator(const std::string& text) {
    // Stays as it is for an empty text, since the loop then finds no part. Key 0 without modifiers
    // is also what acceleratorOf() returns for an item with no accelerator, so the two compare
    // equal.
    GtkAccelKey key{0, GdkModifierType(0), 0};
    std::stringstream parts(text);
    // The parts are cut at each plus sign: "Ctrl+Shift+space" sets the control mask, adds the
    // shift mask, and takes "space" as the key. The order of the modifiers makes no difference.
    for (std::string part; std::getline(parts, part, '+');) {
        if (part == "Ctrl") {
            key.accel_mods = GdkModifierType(key.accel_mods | GDK_CONTROL_MASK);
        } else if (part == "Shift") {
            key.accel_mods = GdkModifierType(key.accel_mods | GDK_SHIFT_MASK);
        } else {
            // The tables write letters in capitals, while GTK stores the lower-case key: "Ctrl+O"
            // is kept as the key o with the control mask. Names such as F7 or Delete have no case
            // and pass unchanged.
            key.accel_key = gdk_keyval_to_lower(gdk_keyval_from_name(part.c_str()));
        }
    }
    return key;
}

// A search function for gtk_accel_group_find(), which stops at the first entry for which this
// returns TRUE and hands back that entry's key.
gboolean isClosure(GtkAccelKey*, GClosure* closure, gpointer wanted) {
    return closure == wanted;
}

// Uses the same search to visit the whole group: it copies each key into the vector passed as data
// and returns FALSE so that the search goes on to the end.
gboolean collectKey(GtkAccelKey* key, GClosure*, gpointer keys) {
    static_cast<std::vector<GtkAccelKey>*>(keys)->push_back(*key);
    return FALSE;
}

// GTK returns a newly allocated string that the caller must free, or null when no tooltip is set;
// null becomes the empty text the table uses.
std::string tooltipText(GtkWidget* widget) {
    gchar* text = gtk_widget_get_tooltip_text(widget);
    std::string copy = text ? text : "";
    g_free(text);
    return copy;
}

// The widget and everything inside it, the menus that its items open included.
void collectWithMenus(GtkWidget* widget, std::vector<GtkWidget*>& out) {
    for (GtkWidget* inside : testsupport::widgetAndDescendants(widget)) {
        out.push_back(inside);
        // A menu is attached to its item and is not a child in the container sense, so a plain
        // walk over descendants would stop at the menu bar's headings. Following each item's
        // submenu reaches nested menus as well: from "control" to control_menu, then from
        // "workpiece_rotation" to workpiece_rotation_menu.
        if (GTK_IS_MENU_ITEM(inside) && gtk_menu_item_get_submenu(GTK_MENU_ITEM(inside))) {
            collectWithMenus(gtk_menu_item_get_submenu(GTK_MENU_ITEM(inside)), out);
        }
    }
}

// The list is in walking order, an item before the contents of the menu it opens. It can start at
// the whole window or at one part of it, such as the menu bar.
std::vector<GtkWidget*> treeWithMenus(GtkWidget* window) {
    std::vector<GtkWidget*> out;
    collectWithMenus(window, out);
    return out;
}

// Null for an item that was not made from an action, which the tests expect of headings, submenu
// items and separators.
GtkAction* actionOf(GtkWidget* item) {
    return gtk_activatable_get_related_action(GTK_ACTIVATABLE(item));
}

// Holds one main window at a time, built but not shown. Tests that need it on the screen call
// show(), and tests that need to see which actions run call buildRecording() first, because that
// throws the present window away together with all pointers into it.
class MainMenuGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        build();
    }
    // Also called by buildRecording() in the middle of a test, and in fixtures that have not built
    // a window yet, hence the null check. The global is cleared because it would otherwise go on
    // pointing at a destroyed window.
    void TearDown() override {
        if (window_) {
            gtk_widget_destroy(window_);
        }
        g_main_window = nullptr;
    }
    // A new main window whose actions all connect to the recorder.
    void buildRecording() {
        // The order matters: the old window goes first, and the recorder has to be there before
        // build(), as the actions are connected while the window is being made.
        TearDown();
        recorder_ = std::make_unique<testsupport::ActionRecorder>();
        build();
    }
    void build() {
        window_ = create_main_window();
        // Takes the first accelerator group attached to the window, so the window must have at
        // least one by the time create_main_window() returns.
        accelGroup_ = GTK_ACCEL_GROUP(gtk_accel_groups_from_object(G_OBJECT(window_))->data);
    }
    // Finds menus and items as well as ordinary widgets by the name they were registered under in
    // the window.
    GtkWidget* named(const char* name) { return lookup_widget(window_, name); }
    // The accelerator of the item's action in the window's group; none (0) when it has none.
    GtkAccelKey acceleratorOf(GtkWidget* item) {
        // GTK keeps no key in the item: the action owns a closure, and the group links that
        // closure to a key. An action without an accelerator gives either no closure or one that
        // the group does not know, and both come out as key 0.
        GClosure* closure = gtk_action_get_accel_closure(actionOf(item));
        GtkAccelKey* key = closure ? gtk_accel_group_find(accelGroup_, isClosure, closure) : nullptr;
        // The key found belongs to the group, so a copy is returned.
        return key ? *key : GtkAccelKey{0, GdkModifierType(0), 0};
    }
    // Sets the machine's limits, a 1000 x 500 table, before the window appears. The assertion
    // inside ends this helper alone; a test goes on after a failure here.
    void show() {
        prefs_->limit_min = {0, 0, 0};
        prefs_->limit_max = {1000, 500, 0};
        ASSERT_TRUE(testsupport::showAsBuilt(window_));
    }

    testsupport::ScopedLog log_;
    testsupport::ScopedPrefs prefs_;
    // Null until buildRecording() runs. TearDown() destroys the window before the members go, so
    // the recorder outlives the actions that report to it.
    std::unique_ptr<testsupport::ActionRecorder> recorder_;
    GtkWidget* window_ = nullptr;
    // Borrowed from the window and fetched anew by each build(); it must not be used once that
    // window has been destroyed.
    GtkAccelGroup* accelGroup_ = nullptr;
};

// Goes from the table to the widgets: it finds entries that are missing, misplaced or wrongly
// described. A widget without a row goes unnoticed here and is left to the counts in the next
// test.
TEST_F(MainMenuGui, EveryEntryIsWhereItsTableSaysWithItsLabelKeyTooltipAndAction) {
    // For each menu, the place its next row must have. A menu seen for the first time starts at 0.
    std::map<std::string, int> places;
    for (const Entry& e : kEntries) {
        SCOPED_TRACE(e.name);
        GtkWidget* widget = named(e.name);
        // The casts and calls below need a real menu item, so a missing or wrong widget ends the
        // test at once.
        ASSERT_TRUE(widget && GTK_IS_MENU_ITEM(widget));
        EXPECT_EQ(widgetName(widget), e.name);
        EXPECT_EQ(kindOf(widget), e.kind);
        EXPECT_EQ(widget->parent, named(e.menu));
        // The place is compared first and counted up afterwards: in file_menu, open_file is
        // expected at 0, merge_file at 1 and separator14 at 2. One item too many in the live menu
        // makes the rows behind it fail as well.
        EXPECT_EQ(testsupport::indexInParent(widget), places[e.menu]++);
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
        // A separator has no label inside, which counts as the empty text of its row.
        EXPECT_EQ(child ? testsupport::labelTextOf(child) : "", e.label);
        EXPECT_EQ(tooltipText(widget), e.tooltip);
        if (*e.opens) {
            // The menu found by name must be the very one the item opens, so a menu registered
            // under the right name but attached to another item fails.
            EXPECT_EQ(gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget)), named(e.opens));
            EXPECT_EQ(widgetName(named(e.opens)), e.opens);
        }
        // Such a row ends here: without an action there is no name or accelerator to compare.
        if (!activatable(e)) {
            EXPECT_FALSE(actionOf(widget));
            continue;
        }
        ASSERT_TRUE(actionOf(widget));
        EXPECT_STREQ(gtk_action_get_name(actionOf(widget)), e.action);
        // For a row without an accelerator both sides are key 0 with no modifiers, so these checks
        // also catch a key bound where the table has none.
        const GtkAccelKey key = acceleratorOf(widget);
        const GtkAccelKey expected = parseAccelerator(e.accelerator);
        EXPECT_EQ(key.accel_key, expected.accel_key);
        EXPECT_EQ(key.accel_mods, expected.accel_mods);
        // The menu shows the key beside the label.
        GtkAccelLabel* label = GTK_ACCEL_LABEL(child);
        // The label keeps its key text in a cached field, which is read directly below; fetching
        // it again makes sure that it reflects the present binding.
        gtk_accel_label_refetch(label);
        // Compares only whether a key is shown at all, since GTK decides and translates how it is
        // spelt. The key itself has been checked above.
        EXPECT_EQ(std::string(label->accel_string).empty(), !*e.accelerator) << label->accel_string;
    }
    EXPECT_EQ(places.size(), 11u);  // the menu bar and the ten menus
}

// Goes from the widgets to the totals, so that an item, menu or key added to the window without a
// row in the table is noticed. Whoever adds a menu entry has to adjust these numbers together with
// kEntries.
TEST_F(MainMenuGui, TheLiveTreeHoldsTheCountsOfTheMenusTables) {
    std::map<Kind, int> kinds;
    std::vector<std::string> active;
    int menus = 0, tooltips = 0;
    for (GtkWidget* widget : treeWithMenus(named("main_menubar"))) {
        // The test's result is added as 0 or 1. The menu bar is a menu shell but not a GtkMenu, so
        // it is not counted among the menus.
        menus += GTK_IS_MENU(widget);
        if (!GTK_IS_MENU_ITEM(widget)) {
            continue;
        }
        ++kinds[kindOf(widget)];
        tooltips += !tooltipText(widget).empty();
        if (GTK_IS_CHECK_MENU_ITEM(widget) && gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget))) {
            // Collects the check and radio items that are on in a newly built window, in the order
            // in which the walk meets them.
            active.push_back(widgetName(widget));
        }
        if (kindOf(widget) == Kind::Separator) {
            // Separators are built insensitive, so the pointer and the arrow keys cannot choose
            // them.
            EXPECT_FALSE(GTK_WIDGET_SENSITIVE(widget)) << widgetName(widget);
        }
    }
    // 150 items in all, which must equal the rows of the table kind by kind. Comparing the whole
    // map also fails if a kind turns up that is not listed.
    EXPECT_EQ(kinds, (std::map<Kind, int>{{Kind::BarItem, 6},
                                          {Kind::Item, 104},
                                          {Kind::Check, 3},
                                          {Kind::Radio, 5},
                                          {Kind::Separator, 28},
                                          {Kind::Submenu, 4}}));
    // One item in each of the two radio groups, and none of the three check items.
    EXPECT_EQ(active, (std::vector<std::string>{"expanded_view", "show_both1"}));
    // One menu for each of the 6 headings and the 4 submenu items.
    EXPECT_EQ(menus, 10);
    // The items with an action number 104 + 3 + 5 = 112, and all but repeat_workpiece_rotation
    // have a tooltip.
    EXPECT_EQ(tooltips, 111);
    EXPECT_EQ(tooltipText(named("repeat_workpiece_rotation")), "");

    std::vector<GtkAccelKey> keys;
    // The result is ignored: collectKey() turns each entry down, so the call serves to fill the
    // vector.
    gtk_accel_group_find(accelGroup_, collectKey, &keys);
    // Key and modifiers together form one shortcut, so F5, Shift+F5 and Ctrl+F5 are three. A
    // shortcut bound twice would leave this set smaller than the list.
    std::set<std::pair<guint, int>> distinct;
    for (const GtkAccelKey& key : keys) {
        distinct.insert({key.accel_key, key.accel_mods});
    }
    EXPECT_EQ(keys.size(), 39u);
    EXPECT_EQ(distinct.size(), 39u);
    for (guint f = GDK_F1; f <= GDK_F12; ++f) {
        guint bound = 0;
        gtk_accel_group_query(accelGroup_, f, GdkModifierType(0), &bound);
        // F10 alone is left free because GTK itself uses it to open the menu bar. The other eleven
        // function keys must each have exactly one binding without modifiers.
        EXPECT_EQ(bound, f == GDK_F10 ? 0u : 1u) << gdk_keyval_name(f);
    }
    // With Shift or Ctrl the key is free of GTK's menu-bar use and carries the two commands for
    // the drives.
    for (int modifier : {GDK_SHIFT_MASK, GDK_CONTROL_MASK}) {
        guint bound = 0;
        gtk_accel_group_query(accelGroup_, GDK_F10, GdkModifierType(modifier), &bound);
        EXPECT_EQ(bound, 1u) << modifier;
    }
}

// Checks the register of names in both directions: each row's name leads to a widget, and each
// named widget in the tree is what its name leads to. Two widgets with the same name would fail,
// since the window can hold just one of them under it.
TEST_F(MainMenuGui, EveryNameResolvesAndEveryNamedWidgetIsRegisteredUnderItsName) {
    for (const Entry& e : kEntries) {
        EXPECT_TRUE(named(e.name)) << e.name;
    }
    int registered = 0;
    for (GtkWidget* widget : treeWithMenus(window_)) {
        // GTK names some parts of its own widgets ("gtk-toolbar-arrow").
        if (widget->name && !g_str_has_prefix(widget->name, "gtk-")) {
            EXPECT_EQ(g_object_get_data(G_OBJECT(window_), widget->name), widget) << widget->name;
            // Counted so that a named widget that drops out of the tree is noticed too: the loop
            // above has nothing to say about a widget it does not meet.
            ++registered;
        }
    }
    // The window and the 223 widgets its builder registers, menus included.
    EXPECT_EQ(registered, 1 + 223);
}

// Uses the window with its real handlers. An action is sensitive exactly when its row has a
// handler, and the rows that have one must be those listed here, so binding a further command
// means adding its name.
TEST_F(MainMenuGui, OnlyTheBuiltCommandsAreSensitiveAndBuildingRanNoHandler) {
    std::set<std::string> bound;
    for (const ActionRow& row : actionRows()) {
        // Looks the action up by its row's name in the window's own group; each row must have an
        // action there, whether a handler is bound or not.
        GtkAction* action = gtk_action_group_get_action(mainWindowActions(window_), row.name);
        ASSERT_TRUE(action) << row.name;
        EXPECT_EQ(gtk_action_get_sensitive(action), row.handler != nullptr) << row.name;
        if (row.handler) {
            // Gathered in a set, so the order of the rows and of the list below does not matter.
            bound.insert(row.name);
        }
    }
    // Covers the whole action table and not just the menus: on_jog_button_clicked,
    // on_home_button_clicked and on_stop_button_clicked, for example, belong to no menu entry of
    // kEntries.
    EXPECT_EQ(bound, (std::set<std::string>{"on_console_setup_activate",
                                            "on_server_setup_activate",
                                            "on_auxiliary_console_activate",
                                            "on_about_activate",
                                            "on_tool_convertion_activate",
                                            "on_settings_activate",
                                            "on_use_2d_drawing_import_tool_table_activate",
                                            "on_zoom_window_activate",
                                            "on_zoom_out_activate",
                                            "on_view_extents_activate",
                                            "on_view_program_extents1_activate",
                                            "on_follow_cutting_head_activate",
                                            "on_expanded_view_activate",
                                            "on_show_grid_activate",
                                            "on__3d_view_activate",
                                            "on_manual_jog_activate",
                                            "on_slow_jog_activate",
                                            "on_jog_button_clicked",
                                            "on_show_both1_activate",
                                            "on_unselect_activate",
                                            "on_invert_selection_activate",
                                            "on_select_all_activate",
                                            "on_sel_by_tool_activate:1",
                                            "on_sel_by_tool_activate:2",
                                            "on_sel_by_tool_activate:3",
                                            "on_sel_by_tool_activate:4",
                                            "on_sel_by_tool_activate:5",
                                            "on_select_disabled_lines_activate",
                                            "on_measure_line_extents_activate",
                                            "on_drag_and_rotate_activate",
                                            "on_position_engrave_image_activate",
                                            "on_open_image_activate",
                                            "on_discard_image_activate",
                                            "on_engrave_image_activate",
                                            "on_change_all_parameters_activate",
                                            "on_change_tool_activate",
                                            "on_change_speed_activate",
                                            "on_change_depth_activate",
                                            "on_change_n_passes_activate",
                                            "on_change_coordinate_system_activate",
                                            "on_change_tool_radius_activate",
                                            "on_absolute_move_selection_activate",
                                            "on_exact_move_activate",
                                            "on_exact_rotate_activate",
                                            "on_create_array_activate",
                                            "on_disable_lines_activate",
                                            "on_enable_lines_activate",
                                            "on_delete_selected_lines_activate",
                                            "on_clear_contour_lines_activate",
                                            "on_move_nearest_to_point_activate",
                                            "on_draw_lines_activate",
                                            "on_define_restart_point_activate",
                                            "on_add_contour_line_activate",
                                            "on_clear_workpiece_rotation_activate",
                                            "on_workpiece_rotation_coordsys_activate:coordsys",
                                            "on_workpiece_rotation_coordsys_activate:currpos",
                                            "on_repeat_workpiece_rotation_activate",
                                            "on_exit_activate",
                                            "on_move_home_activate",
                                            "on_fast_move_home_activate",
                                            "on_disable_drives_activate",
                                            "on_reneable_drives_activate",
                                            "on_enable_vacuum_activate",
                                            "on_disable_vacuum_activate",
                                            "on_miniminal_view_activate",
                                            "on_view_buttons_as_text_activate",
                                            "on_view_buttons_as_icons_activate",
                                            "on_home_button_clicked",
                                            "on_start_activate",
                                            "on_pause_activate",
                                            "on_emergency_stop_activate",
                                            "on_forced_start_activate",
                                            "on_interrupt_execution_activate",
                                            "on_simulation_start_without_tools_activate",
                                            "on_calculate_exec_time_activate",
                                            "on_stop_button_clicked",
                                            "on_working_parameters_activate",
                                            "on_execute_gcode_activate",
                                            "on_tool_warehouse_setup_activate",
                                            "on_unload_tool_in_use_activate",
                                            "on_load_tool_nr_activate",
                                            "on_force_loaded_tool_activate",
                                            "on_locate_targets_activate",
                                            "on_drill_cutting_table_activate",
                                            "on_equalize_cutting_table_activate",
                                            "on_edit_tool_approach_depth1_activate",
                                            "on_auto_measure_material_thickness_activate",
                                            "on_auto_measure_tool_length1_activate",
                                            "on_auto_measure_tool_radius_activate",
                                            "on_define_material_thichness_activate",
                                            "on_multi_head_swa_slave_activate",
                                            "on_multihead_shared_work_area_settings_activate",
                                            "on_goto_park_position_activate",
                                            "on_open_file_activate",
                                            "on_merge_file_activate",
                                            "on_save_cnc_file_activate",
                                            "on_save_to_top_activate",
                                            "on_edit_program_file_activate",
                                            "on_load_table_image_activate",
                                            "on_open_button_clicked",
                                            "on_top_button_clicked",
                                            "on_top_used_files_activate",
                                            "on_next_page_activate",
                                            "on_previous_page_activate",
                                            "on_rewind_activate",
                                            "on_goto_page_nr_activate",
                                            "on_set_job_repetitions_activate",
                                            "on_feed_roll_page_activate",
                                            "on_download_from_server_activate",
                                            "on_pool_server_jobs_activate",
                                            "on_reload_job_from_server_activate",
                                            "on_clear_server_jobs_queue_activate",
                                            "on_manual_controls_activate",
                                            "on_manual_z_adjustment_activate",
                                            "on_manual_radial_adjustment_activate",
                                            "on_escape_from_material_activate",
                                            "on_vision_settings_activate"}));
    // The rows without a handler must be exactly the rest. As the set holds each name once, two
    // bound rows of the same name would also upset this sum.
    EXPECT_EQ(unboundActions().size(), actionRows().size() - bound.size());
    // The widgets have to follow their actions. This macro takes the parents into account as well,
    // so a menu switched off around the item would fail here.
    EXPECT_TRUE(GTK_WIDGET_IS_SENSITIVE(named("zoom_out")));
    EXPECT_TRUE(GTK_WIDGET_IS_SENSITIVE(named("vision_settings")));
}

// Switches each entry on through GTK and compares what the recorder saw. The recorder stands in
// for all handlers, so nothing the commands do, such as leaving the application or moving the
// machine, happens here.
TEST_F(MainMenuGui, ActivatingEachEntryRunsExactlyItsActionWithItsData) {
    buildRecording();
    EXPECT_EQ(recorder_->calls(), std::vector<ActionCall>{});  // building ran none
    for (const Entry& e : kEntries) {
        SCOPED_TRACE(e.name);
        GtkWidget* item = named(e.name);
        // Cleared for each row, so a call left over from the entry before cannot pass for this
        // one's.
        recorder_->clear();
        gtk_widget_activate(item);
        if (!activatable(e)) {
            EXPECT_EQ(recorder_->calls(), std::vector<ActionCall>{});
            continue;
        }
        // Name and number are compared together: sel_by_tool_3 must give
        // "on_sel_by_tool_activate:3" with 3, so a right action with a wrong number fails.
        const ActionCall call{e.action, e.data};
        if (e.kind != Kind::Radio) {
            // The whole list is compared, so a second run of the same action fails just as a
            // missing one does.
            EXPECT_EQ(recorder_->calls(), std::vector<ActionCall>{call});
            continue;
        }
        // A radio item switched on also runs the action of the one it switches off, in its group.
        EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)));
        const std::vector<ActionCall>& calls = recorder_->calls();
        // The order of the two calls is left open. For miniminal_view the list holds its own
        // action and that of expanded_view, which was on until then. Each radio row of the table
        // is off when its turn comes, so each activation is a real switch.
        EXPECT_NE(std::find(calls.begin(), calls.end(), call), calls.end());
        EXPECT_LE(calls.size(), 2u);
        for (const ActionCall& other : calls) {
            // A second call may come only from the same group: switching the layout must not run
            // an action of the toolbar styles.
            EXPECT_STREQ(findActionRow(other.action.c_str())->radioGroup,
                         findActionRow(e.action)->radioGroup);
        }
    }
}

// Opens the File menu on the shown window and saves a picture of both as main_menu.png. It checks
// that the menu opens and the picture can be taken and written, not what the picture looks like.
TEST_F(MainMenuGui, TheWindowWithTheFileMenuOpen) {
    show();
    GtkWidget* fileMenu = named("file_menu");
    // Selecting the heading makes the menu bar treat it as its current item, and activating it
    // then opens the menu below.
    gtk_menu_shell_select_item(GTK_MENU_SHELL(named("main_menubar")), named("file"));
    gtk_menu_item_activate(GTK_MENU_ITEM(named("file")));
    // The menu appears through the main loop and not at once, so the test waits for it; its window
    // could not be measured sensibly before.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return GTK_WIDGET_MAPPED(fileMenu); }));
    // Draws what is still waiting to be redrawn, so that the picture does not show half-painted
    // areas.
    gdk_window_process_all_updates();
    gint x, y, width, height, menuX, menuY, menuWidth, menuHeight;
    gdk_window_get_origin(window_->window, &x, &y);
    gdk_drawable_get_size(window_->window, &width, &height);
    // GTK puts a menu into a popup window of its own, which is the menu's toplevel; the main
    // window's size says nothing about it.
    GdkWindow* popup = gtk_widget_get_toplevel(fileMenu)->window;
    gdk_window_get_origin(popup, &menuX, &menuY);
    gdk_drawable_get_size(popup, &menuWidth, &menuHeight);
    // The picture starts at the main window's corner and reaches as far as the farther edge of the
    // two windows. With an 800 x 600 window at 0,0 and a menu ending at 720, it would be 800 x
    // 720.
    const int right = std::max(x + width, menuX + menuWidth),
              bottom = std::max(y + height, menuY + menuHeight);
    // The popup is a window of its own above the main window: the picture is taken from the screen.
    GdkPixbuf* image = gdk_pixbuf_get_from_drawable(nullptr, gdk_get_default_root_window(), nullptr, x, y, 0,
                                                    0, right - x, bottom - y);
    // Null when the screen could not be read; saving it would then make no sense.
    ASSERT_TRUE(image);
    EXPECT_TRUE(
        gdk_pixbuf_save(image, testsupport::artifactPath("main_menu.png").c_str(), "png", nullptr, nullptr));
    g_object_unref(image);
    // Closes the menu and gives up its hold on pointer and keyboard before the window is
    // destroyed.
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(named("main_menubar")));
}

// Keys typed into the shown window, every action recorded.
class MainMenuKeysGui : public MainMenuGui {
  protected:
    // Calls the base of MainMenuGui directly, which skips the plain window that
    // MainMenuGui::SetUp() would build only to be thrown away. The entry is looked up last, as it
    // belongs to the window made by buildRecording().
    void SetUp() override {
        GuiTest::SetUp();
        buildRecording();
        show();
        entry_ = named("file_entry");
    }
    // Sends one key with its modifiers and returns the names of the actions it ran, without their
    // numbers. An empty result means that no accelerator took the key. Since the record is cleared
    // first, the result belongs to this key alone.
    std::vector<std::string> typed(guint keyval, guint modifiers = 0) {
        recorder_->clear();
        EXPECT_TRUE(testsupport::sendKey(window_, keyval, modifiers));
        return recorder_->actions();
    }
    using Names = std::vector<std::string>;
    GtkWidget* entry_ = nullptr;
};

// With no widget holding the focus, nothing can take a key before the accelerators. That matters
// for Ctrl+X and Ctrl+V, which a focused text entry would use for cutting and pasting.
TEST_F(MainMenuKeysGui, RightAfterStartNothingHasTheFocusAndEveryShortcutRunsItsAction) {
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window_)), nullptr);
    // A sample of the 39 shortcuts: a bare function key, letters with Ctrl, the two named keys
    // Delete and space, and both uses of F10 with a modifier.
    const struct {
        guint keyval, modifiers;
        const char* action;
    } keys[] = {
        {GDK_F2, 0, "on_start_activate"},
        {GDK_Delete, GDK_CONTROL_MASK, "on_delete_selected_lines_activate"},
        {GDK_space, GDK_CONTROL_MASK | GDK_SHIFT_MASK, "on_execute_gcode_activate"},
        {GDK_v, GDK_CONTROL_MASK, "on_enable_vacuum_activate"},
        {GDK_x, GDK_CONTROL_MASK, "on_exit_activate"},
        {GDK_F10, GDK_SHIFT_MASK, "on_disable_drives_activate"},
        {GDK_F10, GDK_CONTROL_MASK, "on_reneable_drives_activate"},
    };
    for (const auto& key : keys) {
        // The result must be this one name, so a key that ran two actions would fail as well.
        EXPECT_EQ(typed(key.keyval, key.modifiers), Names{key.action}) << key.action;
    }
}

// Cutting and pasting go through the X clipboard, which every GUI test shares.
class MainMenuKeysClipboardGui : public MainMenuKeysGui {};

// Ctrl+X and Ctrl+V are both editing keys and accelerators, for leaving the application and for
// the vacuum pump. While the file entry has the focus they must edit its text and run neither.
TEST_F(MainMenuKeysClipboardGui, TheFileEntryTakesItsEditingKeysBeforeTheAccelerators) {
    // Moves the focus the way a user's Alt key does, through the mnemonic of the entry's label, so
    // the link between label and entry is tested too.
    gtk_widget_mnemonic_activate(named("file_label"), FALSE);
    ASSERT_EQ(gtk_window_get_focus(GTK_WINDOW(window_)), entry_);
    gtk_entry_set_text(GTK_ENTRY(entry_), "job.nc");
    // An end of -1 means the end of the text. Cutting needs a selection; without one the text
    // would stay as it is.
    gtk_editable_select_region(GTK_EDITABLE(entry_), 0, -1);

    EXPECT_EQ(typed(GDK_x, GDK_CONTROL_MASK), Names{});
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry_)), "");
    EXPECT_EQ(typed(GDK_v, GDK_CONTROL_MASK), Names{});
    // Pasting asks the clipboard for its text and the answer arrives through the main loop, so the
    // text may come back only some time after the key.
    EXPECT_TRUE(testsupport::pumpUntil([&] {
        return std::string(gtk_entry_get_text(GTK_ENTRY(entry_))) == "job.nc";
    })) << gtk_entry_get_text(GTK_ENTRY(entry_));
    // Asked again after the wait: the record was last cleared before Ctrl+V, so an action that ran
    // late, while the paste was being handled, would show up here.
    EXPECT_EQ(recorder_->actions(), Names{});

    // Keys the entry does not use still reach the accelerators; Shift+F10 never opens its menu.
    EXPECT_EQ(typed(GDK_F2), Names{"on_start_activate"});
    // GTK normally opens an entry's context menu on Shift+F10, which here has to disable the
    // drives even while the entry has the focus.
    EXPECT_EQ(typed(GDK_F10, GDK_SHIFT_MASK), Names{"on_disable_drives_activate"});
    // The focus has not moved, so the two keys above did reach the accelerators past a focused
    // entry.
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window_)), entry_);
}

// The counterpart of the file entry: a coordinate field can have the focus but cannot be edited,
// so it must not swallow the editing keys. Ctrl+V, which the file entry keeps for pasting,
// switches the vacuum on here.
TEST_F(MainMenuKeysGui, AReadOnlyEntryWithTheFocusLeavesEveryKeyToTheAccelerators) {
    gtk_widget_grab_focus(named("coord_x_entry"));
    // Makes sure that the field really took the focus; otherwise the test would merely repeat the
    // case where nothing has it.
    ASSERT_EQ(gtk_window_get_focus(GTK_WINDOW(window_)), named("coord_x_entry"));
    EXPECT_EQ(typed(GDK_v, GDK_CONTROL_MASK), Names{"on_enable_vacuum_activate"});
    EXPECT_EQ(typed(GDK_Delete, GDK_CONTROL_MASK), Names{"on_delete_selected_lines_activate"});
}

}  // namespace
