// Page 0 of the settings dialog, "General Setup": eight frames, from the machine's name down to the PLC
// program. The settings logic fills and reads every named widget; the builder only gives the limits and
// start values.
#include "dialogs/settings_pages.h"
#include "dialogs/settings_rows.h"

namespace settings_layout {
namespace {

// For table cells that should take up spare width: GTK_EXPAND claims it for the column and
// GTK_FILL stretches the widget across it. With GTK_FILL alone, a widget fills its cell but asks
// for no extra room.
constexpr int kExpandFill = GTK_EXPAND | GTK_FILL;

// The numbered label before each pen's and each tool's spin button.
constexpr DialogNode numberLabel(const char* box) {
    // "%d" becomes the member's number, giving " 1:", " 2:" and so on. The box is a parameter
    // because the pens and the tools' M codes each have their own, while all members of one family
    // share the same box.
    return widgetRow(K::Label).in(box).pack(false, false).text(" %d:").justify(GTK_JUSTIFY_CENTER);
}

// The row for pens 1 and 6, which need no entry in kPenStarts because this start value of 1 is
// already theirs. The range is 0 to 5, and wrap makes it circular: stepping up from 5 leads to 0,
// and down from 0 to 5. The page step is 1 like the arrow step, as a larger one would cross most
// of so short a range. The pen's number goes into the tooltip as well as the name.
constexpr DialogNode kPenSpin = widgetRow(K::SpinButton, "hpgl_pen%d_spinbutton")
                                    .in("pen_box")
                                    .pack(true, true)
                                    .adjust(1, 0, 5, 1, 1)
                                    .numeric()
                                    .wrap()
                                    .tooltip("Tool corresponding to HPGL pen %d.");
// Yields the pen row with another start value and everything else unchanged, name pattern and
// tooltip included, so it can stand in for kPenSpin in the differences.
constexpr DialogNode penStartingAt(double value) {
    // adjust sets all five numbers at once, so the limits and steps are repeated here. Change them
    // together with those in kPenSpin, or pens 2 to 5, 7 and 8 will keep the old range while 1 and
    // 6 get the new one.
    return kPenSpin.adjust(value, 0, 5, 1, 1);
}
// Both rows are added for one pen before the next pen begins, so each number stands directly
// before its own field in the shared box.
constexpr DialogNode kPenRows[] = {numberLabel("pen_box"), kPenSpin};
// Pens 6 to 8 start again at tools 1 to 3.
constexpr FamilyDifference kPenStarts[] = {
    {2, 2, penStartingAt(2)}, {3, 3, penStartingAt(3)}, {4, 4, penStartingAt(4)},
    {5, 5, penStartingAt(5)}, {7, 7, penStartingAt(2)}, {8, 8, penStartingAt(3)},
};

// The start value of 40 is tool 1's; the other tools replace it through kMcodeStarts. Unlike the
// pens, this field does not wrap: it stops at 0 and at 100. Page steps of 10 cross the range
// quickly.
constexpr DialogNode kMcodeSpin = widgetRow(K::SpinButton, "mcode%d_spinbutton")
                                      .in("mcode_box")
                                      .pack(true, true)
                                      .adjust(40, 0, 100, 1, 10)
                                      .numeric()
                                      .tooltip("Tool %d M code in CNC Files.");
// The counterpart of penStartingAt for the M codes: it changes the start value and keeps the name,
// box and tooltip.
constexpr DialogNode mcodeStartingAt(double value) {
    // The limits and steps are written out again and must match kMcodeSpin, since tool 1 takes its
    // range from there and tools 2 to 5 take theirs from here.
    return kMcodeSpin.adjust(value, 0, 100, 1, 10);
}
// As with the pens, the label comes first so that each tool's number precedes its code.
constexpr DialogNode kMcodeRows[] = {numberLabel("mcode_box"), kMcodeSpin};
// Tool n starts at 39 + n: tool 1 has 40 from the shared row, tool 2 has 41, and tool 5 has 44.
// Each entry names the first and last member it applies to, so a single tool is written with the
// same number twice.
constexpr FamilyDifference kMcodeStarts[] = {
    {2, 2, mcodeStartingAt(41)},
    {3, 3, mcodeStartingAt(42)},
    {4, 4, mcodeStartingAt(43)},
    {5, 5, mcodeStartingAt(44)},
};

// The administrator's buttons of one row, from the start of its field.
constexpr DialogNode adminButtonBox(const char* key, int row) {
    // The box sits in the field column of the given row, and its buttons gather at the left edge,
    // 30 pixels apart. It asks for no spare width itself; the privilege row adds that option, and
    // as the column then expands as a whole, the profile row beneath it gets the same width.
    return widgetRow(K::HButtonBox)
        .keyed(key)
        .in("admin_table")
        .attach(1, 2, row, row + 1)
        .options(GTK_FILL, GTK_FILL)
        .layout(GTK_BUTTONBOX_START)
        .spacing(30);
}

// Both ends are included, so "hpgl_pen%d_spinbutton" gives names numbered 1 to 8. The pens are
// more numerous than the tools, which is why their start values begin again after 5.
constexpr Family kPens{1, 8};
// Used twice, for the automatic Z check buttons and for the M codes. The number of tools also
// appears as the upper limit of 5 in the pen fields and in the entries of kMcodeStarts, so a
// change here has to be carried over to those by hand.
constexpr Family kTools{1, 5};

// A one-item list for units_combo to be built with. The combo's entry is read only, so a unit can
// be picked from the list but not typed, and the real choices have to be filled in after the page
// is built.
constexpr const char* kNoUnitsYet[] = {""};

// The list ends where pen_box is created, because the pens are a family and have to be added
// between two plain lists. import_table is created here with ten rows, of which this list fills 0
// to 3; kGeneralImportRows fills the rest. In each radio group the leading button comes first and
// the others refer to it by name, so a new choice must follow its leader. The poll interval starts
// at 2 seconds and wraps within 1 to 60, so stepping up from 60 gives 1.
constexpr DialogNode kGeneralTopRows[] = {
    pageRoot("vbox10", "_General Setup", "label1"),
    pageTitle("vbox10", "General Setup:"),

    pageFrame("vbox10", "Machine Name:").keyed("machine_name_frame").border(3).titleMarkup(),
    frameIndent("machine_name_alignment", "machine_name_frame"),
    widgetRow(K::Entry, "machine_name_entry")
        .in("machine_name_alignment")
        .invisibleChar(0x2022)
        .tooltip("Machine name / title"),

    pageFrame("vbox10", "Administrative Tasks:").keyed("admin_frame"),
    widgetRow(K::Table).keyed("admin_table").in("admin_frame").cells(3, 2),
    rowLabel("admin_table", 0, "Privilege Level:"),
    adminButtonBox("privilege_buttons", 0).options(kExpandFill, GTK_FILL),
    rowButton("admin_pass_button", "privilege_buttons", "Enter Administrator Password",
              "To be able to change low level settings, you must enter the administrator password."),
    rowButton("change_admin_pass_button", "privilege_buttons", "Change Administrator Password",
              "Change the administrator password."),
    rowLabel("admin_table", 1, "Backup Copies:"),
    adminButtonBox("profile_buttons", 1),
    rowButton("save_profile_button", "profile_buttons", "Save Profile", "Save current settings to a file."),
    rowButton("load_profile_button", "profile_buttons", "Load Profile", "Load settings from a file."),
    rowLabel("admin_table", 2, "Working Parameters Cmd:"),
    rowField(K::Entry, "work_param_cmd_entry", "admin_table", 2)
        .tooltip("External program used to configure working parameters."),

    pageFrame("vbox10", "Working Mode: ").keyed("working_mode_frame").border(1),
    widgetRow(K::Table).keyed("working_mode_table").in("working_mode_frame").cells(8, 2).border(2),
    rowLabel("working_mode_table", 0, "Mode:"),
    rowBox("mode_box", "working_mode_table", 0),
    boxButton(K::RadioButton, "mode_2d_radiobutton", "mode_box", "2D").tooltip("Working mode 2D/3D."),
    boxButton(K::RadioButton, "mode_3d_radiobutton", "mode_box", "3D (Z Axis enabled)")
        .group("mode_2d_radiobutton")
        .tooltip("Working mode 2D/3D."),
    rowLabel("working_mode_table", 1, "Tool Orientation:"),
    rowBox("orientation_box", "working_mode_table", 1),
    boxButton(K::CheckButton, "orient_checkbutton", "orientation_box", "Enable Tool Orientation C Axis.")
        .tooltip("Enable the tool tangent/orientation C axis."),
    rowLabel("working_mode_table", 2, "Angular Axis:"),
    rowBox("angular_box", "working_mode_table", 2),
    boxButton(K::CheckButton, "a_axis_checkbutton", "angular_box", "Enable A Axis ")
        .tooltip("A axis (availabe in vector blending interpolation mode)."),
    boxButton(K::CheckButton, "b_axis_checkbutton", "angular_box", "Enable B Axis.")
        .tooltip("B axis (availabe in vector blending interpolation mode)."),
    rowLabel("working_mode_table", 3, "Gantry Mode:"),
    rowBox("gantry_box", "working_mode_table", 3),
    boxButton(K::CheckButton, "gantry_checkbutton", "gantry_box", "Enable X/U or Y/V Gantry Axis.")
        .tooltip("Enable gantry mode (two motors on the parallel X/U Axis)."),
    boxButton(K::CheckButton, "zw_gantry_checkbutton", "gantry_box", "Enable Z/W Gantry Axis.")
        .tooltip("Enable gantry mode (two motors on the parallel X/U Axis)."),
    rowLabel("working_mode_table", 4, "Second Head:"),
    rowBox("second_head_box", "working_mode_table", 4),
    boxButton(K::CheckButton, "x2_axis_checkbutton", "second_head_box", "Enable X2 Axis ")
        .tooltip("Enable sencond head X2 axis (usable by tools 4 and 5)."),
    boxButton(K::CheckButton, "y2_axis_checkbutton", "second_head_box", "Enable Y2 Axis ")
        .tooltip("Enable sencond head Y2 axis (usable by tools 4 and 5)."),
    boxButton(K::CheckButton, "z2_axis_checkbutton", "second_head_box", "Enable Z2 Axis ")
        .tooltip("Enable sencond head Z2 axis (usable by tools 4 and 5)."),
    boxButton(K::CheckButton, "c2_axis_checkbutton", "second_head_box", "Enable C2 Axis.")
        .tooltip("Enable second head C2 axis (usable by tools 4 and 5)."),
    rowLabel("working_mode_table", 5, "Tool Changing:"),
    rowBox("tool_changing_box", "working_mode_table", 5),
    boxButton(K::CheckButton, "warehouse_checkbutton", "tool_changing_box",
              "Enable Tool/Material Settings Table")
        .tooltip("Enable the tool/material settings table."),
    boxButton(K::CheckButton, "tool_changing_checkbutton", "tool_changing_box",
              "Enable Automatic Tool Changing.")
        .tooltip("Enable automatic tool loading and unloading from tool warehouse."),
    // Each lathe choice is set active as it joins, so the last one is active when the page is built; the
    // settings logic picks the configured one at every filling.
    rowLabel("working_mode_table", 6, "Lathe:"),
    rowBox("lathe_box", "working_mode_table", 6),
    boxButton(K::RadioButton, "lathe_none_radiobutton", "lathe_box", "No lathe")
        .active()
        .tooltip("Machine does not use a lathe"),
    boxButton(K::RadioButton, "lathe_a_radiobutton", "lathe_box", "Axis A Lathe")
        .group("lathe_none_radiobutton")
        .active()
        .tooltip("Piece rotates around axis A"),
    boxButton(K::RadioButton, "lathe_b_radiobutton", "lathe_box", "Axis B Lathe")
        .group("lathe_none_radiobutton")
        .active()
        .insensitive()
        .tooltip("Piece rotates around axis B"),
    boxButton(K::RadioButton, "lathe_c_radiobutton", "lathe_box", "Axis C Lathe")
        .group("lathe_none_radiobutton")
        .active()
        .insensitive()
        .tooltip("Piece rotates around axis C"),
    rowLabel("working_mode_table", 7, "Material Roll:"),
    rowBox("material_roll_box", "working_mode_table", 7),
    boxButton(K::CheckButton, "material_roll_checkbutton", "material_roll_box",
              "Enable Material Roll Management.")
        .tooltip("Enable material roll control."),

    pageFrame("vbox10", "User Interface: ").keyed("user_interface_frame").border(1),
    widgetRow(K::Table).keyed("user_interface_table").in("user_interface_frame").cells(1, 2).border(2),
    rowLabel("user_interface_table", 0, "Rotation:"),
    rowBox("rotation_box", "user_interface_table", 0),
    boxButton(K::CheckButton, "rotate_view_checkbutton", "rotation_box", "Rotate preview image 180 Deg.")
        .tooltip("Rotate job image on screen."),

    pageFrame("vbox10", "Server settings:").keyed("server_frame"),
    widgetRow(K::Table).keyed("server_table").in("server_frame").cells(4, 3),
    rowLabel("server_table", 0, "_Server URL:").keyed("server_url_label").mnemonic(),
    rowField(K::Entry, "server_url_entry", "server_table", 0)
        .attach(1, 3, 0, 1)
        .tooltip("Qorprod TM management server URL."),
    rowLabel("server_table", 1, "Poll Server:"),
    rowBox("poll_box", "server_table", 1).attach(1, 3, 1, 2),
    boxButton(K::CheckButton, "pool_checkbutton", "poll_box",
              "Automaticaly start pooling server jobs on startup.")
        .tooltip("Periodicaly pool a remote QorProd Server for new jobs."),
    rowLabel("server_table", 2, "Poll Interval:"),
    spinField("pool_timeout_spinbutton", "server_table", 2, 2, 1, 60, 1, 1, 0)
        .snap()
        .wrap()
        .tooltip("Poll the server for new jobs every N seconds."),
    rowUnit("server_table", 2, "sec.").options(kExpandFill, 0),
    rowLabel("server_table", 3, " Log File:"),
    widgetRow(K::CheckButton, "log_jobs_to_file_checkbutton")
        .in("server_table")
        .attach(1, 2, 3, 4)
        .options(GTK_FILL, 0)
        .text("Log Job Exection to local file.")
        .tooltip("Register job execution times to a local file 'qorcontrol_log.csv'."),

    pageFrame("vbox10", "Import Settings:").keyed("import_frame"),
    widgetRow(K::Table).keyed("import_table").in("import_frame").cells(10, 3).border(4),
    rowLabel("import_table", 0, "_Length Units:").keyed("units_label").mnemonic(),
    rowField(K::Combo, "units_combo", "import_table", 0).items(kNoUnitsYet),
    widgetRow(K::ComboEntry, "units_combo_entry").in("units_combo").readOnly(),
    rowLabel("import_table", 1, "DXF to XML Converter:"),
    rowField(K::Entry, "dxf2xml_entry", "import_table", 1)
        .attach(1, 3, 1, 2)
        .tooltip("DXF 2 XML external converter program."),
    rowLabel("import_table", 2, "HPGL PLT File resolution:"),
    spinField("plt_resolution_spinbutton", "import_table", 2, 1000, 10, 10000, 1, 10, 0)
        .tooltip("HPGL units / resolution in DPI."),
    rowUnit("import_table", 2, "dpi").options(kExpandFill, 0),
    rowLabel("import_table", 3, "HPGL PLT Pen selection:"),
    rowBox("pen_box", "import_table", 3).spacing(2).border(2),
};

// Continues import_table at row 4. The Milling Z Control label spans rows 8 and 9, since the
// switch and clearance stand in row 8 and the tools' check buttons in row 9. The coordinate system
// wraps, so G59 is followed by G53. A snapping GTK spin button rounds typed numbers to its step:
// with the clearance's step of 0.1, 1.23 becomes 1.2. No sort choice is set active here, and GTK
// then starts with the group's first button, "Don't Sort". The list ends with the empty
// azc_tools_box, whose equal-width cells the next family fills.
constexpr DialogNode kGeneralImportRows[] = {
    rowLabel("import_table", 4, "Tool Order:"),
    rowBox("tool_order_box", "import_table", 4),
    boxButton(K::RadioButton, "tool_sort_none_radiobutton", "tool_order_box", "Don't Sort")
        .tooltip("Keep original file's sequence."),
    boxButton(K::RadioButton, "tool_sort_asc_radiobutton", "tool_order_box", "Sort Ascending")
        .group("tool_sort_none_radiobutton")
        .tooltip("Sort lines by tool, ascending."),
    boxButton(K::RadioButton, "tool_sort_desc_radiobutton", "tool_order_box", "Sort Descending")
        .group("tool_sort_none_radiobutton")
        .tooltip("Sort lines by tool, descending."),
    // The value is the G code's number, so the row reads "G53" to "G59".
    rowLabel("import_table", 5, "Default Coordinate System: G"),
    spinField("default_coordsys_spinbutton", "import_table", 5, 53, 53, 59, 1, 1, 0)
        .snap()
        .wrap()
        .tooltip("Default coordinate system used when opening HPGL, DXF and XML files (G53-G59)."),
    rowLabel("import_table", 6, "Optimize:"),
    rowBox("optimize_box", "import_table", 6),
    boxButton(K::CheckButton, "optimize_path_checkbutton", "optimize_box", "Optimize path")
        .tooltip("Reorder lines to optimize path."),
    boxButton(K::CheckButton, "optimize_nearest_checkbutton", "optimize_box", "Always choose nearest")
        .tooltip("Reorder lines to allways move to the nearest line"),
    rowLabel("import_table", 7, "Line ordering:"),
    rowBox("line_order_box", "import_table", 7),
    boxButton(K::CheckButton, "reverse_order_checkbutton", "line_order_box", "Reverse line order.")
        .tooltip("Reverse line order from last back to the first"),
    boxButton(K::CheckButton, "circulate_closed_lines_ccw_checkbutton", "line_order_box",
              "Circulate closed lines CCW")
        .tooltip("Always execute closed lines in the CCW direction"),
    rowLabel("import_table", 8, "Milling Z Control:").attach(0, 1, 8, 10),
    rowBox("auto_z_box", "import_table", 8),
    boxButton(K::CheckButton, "auto_z_control_checkbutton", "auto_z_box", "Automatic Z Control")
        .tooltip("Automatically control Z axis while milling 2D drawings."),
    widgetRow(K::Label)
        .in("auto_z_box")
        .pack(false, false)
        .text(" Rapids Clearance:")
        .size(200, 16)
        .align(1, 0.5),
    widgetRow(K::SpinButton, "auto_z_clearance_spinbutton")
        .in("auto_z_box")
        .pack(true, true)
        .adjust(1, 0, 10000, 0.1, 1)
        .digits(5)
        .numeric()
        .snap()
        .tooltip(
            "Clearance distance used to elevate the cutting tool away from material on rapid movements."),
    widgetRow(K::HBox)
        .keyed("azc_tools_box")
        .in("import_table")
        .attach(1, 2, 9, 10)
        .options(kExpandFill, GTK_FILL)
        .homogeneous()
        .spacing(2)
        .border(1),
};

// Creates cnc_table with its nine rows but fills only rows 0 and 1, stopping at mcode_box so that
// the tools' M codes can be added next. Neither interpreter is set active, so GTK starts with the
// first of the group, Mintrac, until the settings are filled in.
constexpr DialogNode kGeneralCncRows[] = {
    pageFrame("vbox10", "CNC Gcode settings:").keyed("cnc_frame"),
    widgetRow(K::Table).keyed("cnc_table").in("cnc_frame").cells(9, 2),
    rowLabel("cnc_table", 0, "GCode Interpreter:"),
    rowBox("interpreter_box", "cnc_table", 0).spacing(5),
    boxButton(K::RadioButton, "mintrac_radiobutton", "interpreter_box", "Mintrac")
        .tooltip("Automatic Tool Management CNC Mode."),
    boxButton(K::RadioButton, "full_cnc_radiobutton", "interpreter_box", "Full CNC Interpreter")
        .group("mintrac_radiobutton")
        .tooltip("Full CNC Mode."),
    rowLabel("cnc_table", 1, "CNC Tool M Codes:"),
    rowBox("mcode_box", "cnc_table", 1).spacing(2).border(2),
};

// Takes cnc_table from row 2 to row 8, then adds the PLC frame. The tool offset and restart
// choices are separate radio groups, kept apart only by the leader each second button names;
// naming the other leader would merge them, so that choosing a restart mode would clear the offset
// mode. The reload switch is attached straight to the table without a box, as it is the only
// widget of its field.
constexpr DialogNode kGeneralTailRows[] = {
    rowLabel("cnc_table", 2, "CNC rapids:"),
    rowBox("rapids_box", "cnc_table", 2),
    boxButton(K::CheckButton, "compress_rapids_checkbutton", "rapids_box", "Compress multiple G0s.")
        .tooltip("Compress multiple sequential G0s in a single one."),
    rowLabel("cnc_table", 3, "Full CNC Tool Offsets:"),
    rowBox("tool_offsets_box", "cnc_table", 3),
    boxButton(K::RadioButton, "cnc_toff_auto_radiobutton", "tool_offsets_box", "Automatic ")
        .active()
        .tooltip("Apply Tool Offsets on tool loading (default)"),
    boxButton(K::RadioButton, "cnc_toff_g43_radiobutton", "tool_offsets_box", "Wait for G43/G44")
        .group("cnc_toff_auto_radiobutton")
        .tooltip("Wait for a G43 before applying tool offsets (only in FullCNC Mode)"),
    rowLabel("cnc_table", 4, "Full CNC Program Restart:"),
    rowBox("restart_box", "cnc_table", 4),
    boxButton(K::RadioButton, "cnc_restart_g0_radiobutton", "restart_box", "Return to Last G0"),
    boxButton(K::RadioButton, "cnc_restart_g1_radiobutton", "restart_box",
              "Return to the last Executed CNC Line")
        .group("cnc_restart_g0_radiobutton"),
    rowLabel("cnc_table", 5, "Reload Full CNC Jobs:"),
    widgetRow(K::CheckButton, "reload_fullcnc_checkbutton")
        .in("cnc_table")
        .attach(1, 2, 5, 6)
        .options(GTK_FILL, 0)
        .text("Interpret Full CNC files each time exection starts.")
        .tooltip(
            "Adjust absent/relative coordinates according to current machine postion when a job starts."),
    rowLabel("cnc_table", 6, "File Preprocessor:"),
    rowField(K::Entry, "file_preprocessor_entry", "cnc_table", 6)
        .tooltip("Pre-processor script used whenever a file is open (before parsing the job file)."),
    rowLabel("cnc_table", 7, "Canned Cycle Programs:"),
    rowField(K::Entry, "canned_cycles_entry", "cnc_table", 7)
        .tooltip("CNC Sub-programs used to implement canned Cycles (G80-G89)"),
    rowLabel("cnc_table", 8, "CNC Subprograms directory:"),
    rowField(K::Entry, "subprograms_dir_entry", "cnc_table", 8)
        .tooltip("Directory used to store CNC Sub-programs"),

    // The last frame takes whatever height the page has left.
    pageFrame("vbox10", "PLC Program Settings:").keyed("plc_frame").pack(true, true),
    widgetRow(K::Table).keyed("plc_table").in("plc_frame").cells(2, 2),
    rowLabel("plc_table", 0, "Enable PLC:"),
    rowBox("plc_box", "plc_table", 0),
    boxButton(K::CheckButton, "enable_plc_checkbutton", "plc_box", "Enable PLC Program.")
        .tooltip("Enable dynamic link PLC Program."),
    rowLabel("plc_table", 1, "Program File:"),
    rowField(K::Entry, "plc_program_entry", "plc_table", 1).tooltip("Dynamic link PLC program file."),
};

// The tools whose 2D milling runs under automatic Z control.
constexpr DialogNode kToolAzcRows[] = {widgetRow(K::CheckButton, "tool%d_azc_checkbutton")
                                           .in("azc_tools_box")
                                           .pack(false, false)
                                           .text("Tool %d")
                                           .tooltip("Enable automatic milling Z control on this tool.")};

}  // namespace
}  // namespace settings_layout

// Adds the whole page in reading order. The plain lists are cut at the points where a numbered
// family belongs, so lists and families alternate, and each list creates the box that the
// following family goes into.
void addGeneralSetupPage(DialogLayout& layout) {
    using namespace settings_layout;
    // The first list must come before everything else, as it creates vbox10 and import_table. The
    // eight pens then fill pen_box, its last row. Pen 7, for example, gets the shared row under
    // the name hpgl_pen7_spinbutton, with a start value of 2 from kPenStarts.
    layout.add(kGeneralTopRows).add(kPenRows, kPens, kPenStarts);
    // The five check buttons go into azc_tools_box, which the list before them has just created.
    // They need no differences, because only the number in the name and label changes.
    layout.add(kGeneralImportRows).add(kToolAzcRows, kTools);
    // The same five tools again, this time in mcode_box and with differences: tool 3's field,
    // mcode3_spinbutton, starts at 42.
    layout.add(kGeneralCncRows).add(kMcodeRows, kTools, kMcodeStarts);
    // Comes after the CNC list because its first rows go into cnc_table, and last of all because
    // the PLC frame closes the page.
    layout.add(kGeneralTailRows);
}
