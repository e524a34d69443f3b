// The "General Setup" page's bindings: the machine's name and working mode, the production server, the
// drawing import and job options, the G-code programs and the PLC. The display-unit combo is the frame's.
#include "settings/settings_binding_pages.h"

namespace bind_general {
namespace {

using P = QorControlPrefs;

// The spin button shows the work coordinate system's G-code number (G53 to G59), the stored index plus 53.
constexpr int kFirstCoordsysCode = 53;

void fillDefaultCoordsys(BindingSite& site) {
    site.showSpin(site.row.widget.pattern, site.intKey() + kFirstCoordsysCode);
}

// Automatic Z control works in a work coordinate system of its own, never in the machine's (index 0);
// auto_z_control's row comes first, so the record already holds what this apply reads.
void applyDefaultCoordsys(BindingSite& site) {
    int index = settings_rules::spinInt(site.spinValue(site.row.widget.pattern)) - kFirstCoordsysCode;
    if (index == 0 && site.prefs.auto_z_control) {
        index = 1;
    }
    site.intKey() = index;
}

BindingTable generalRows() {
    return {
        // Machine, administration and working mode
        textRow("machine_name_entry", prefKey<&P::machine_name>()),
        textRow("work_param_cmd_entry", prefKey<&P::work_param_cmd>()),
        flagRow("mode_3d_radiobutton", prefKey<&P::enable_mode_3d>()).partner("mode_2d_radiobutton"),
        flagRow("a_axis_checkbutton", prefKey<&P::enable_a_axis>()),
        flagRow("b_axis_checkbutton", prefKey<&P::enable_b_axis>()),
        flagRow("warehouse_checkbutton", prefKey<&P::use_toolbox>()),
        flagRow("tool_changing_checkbutton", prefKey<&P::tool_changing>()),
        flagRow("orient_checkbutton", prefKey<&P::enable_orient>()),
        flagRow("gantry_checkbutton", prefKey<&P::enable_gantry>()),
        flagRow("zw_gantry_checkbutton", prefKey<&P::enable_wz_gantry>()),
        flagRow("material_roll_checkbutton", prefKey<&P::enable_roll_control>()),
        flagRow("x2_axis_checkbutton", prefKey<&P::enable_x2_axis>()),
        flagRow("y2_axis_checkbutton", prefKey<&P::enable_y2_axis>()),
        flagRow("z2_axis_checkbutton", prefKey<&P::enable_z2_axis>()),
        flagRow("c2_axis_checkbutton", prefKey<&P::enable_c2_axis>()),
        radioRow(prefKey<&P::lathe_axis>(), {{"lathe_none_radiobutton", ' '},
                                             {"lathe_a_radiobutton", 'A'},
                                             {"lathe_b_radiobutton", 'B'},
                                             {"lathe_c_radiobutton", 'C'}})
            .fillOtherwise("lathe_none_radiobutton"),
        flagRow("rotate_view_checkbutton", prefKey<&P::rotate_view>()),

        // Production server
        textRow("server_url_entry", prefKey<&P::userver_url>()),
        flagRow("pool_checkbutton", prefKey<&P::enable_pool_server>()),
        numberRow("pool_timeout_spinbutton", prefKey<&P::pool_server_timeout>(), BindRule::Integer),
        flagRow("log_jobs_to_file_checkbutton", prefKey<&P::log_jobs_to_file>()),

        // Drawing import and job options
        numberRow("plt_resolution_spinbutton", prefKey<&P::plt_file_resolution>(), BindRule::IntegerAsDouble),
        textRow("dxf2xml_entry", prefKey<&P::dxf2xml_cmd>()),
        numberRow("hpgl_pen%d_spinbutton", prefKey<&P::hpgl_pens>(), BindRule::Integer).each(1, 8),
        // Ascending wins over descending, and neither stores no order.
        radioRow(prefKey<&P::tool_order>(), {{"tool_sort_asc_radiobutton", 1},
                                             {"tool_sort_desc_radiobutton", 2},
                                             {"tool_sort_none_radiobutton", 0}})
            .applyOtherwise(0),
        flagRow("optimize_path_checkbutton", prefKey<&P::optimize_path>()),
        flagRow("optimize_nearest_checkbutton", prefKey<&P::optimize_nearest>()),
        flagRow("reverse_order_checkbutton", prefKey<&P::reverse_line_order>()),
        flagRow("circulate_closed_lines_ccw_checkbutton", prefKey<&P::circulate_closed_ccw>()),
        flagRow("auto_z_control_checkbutton", prefKey<&P::auto_z_control>()),
        numberRow("auto_z_clearance_spinbutton", prefKey<&P::auto_z_clearance>(), BindRule::Plain),
        flagRow("tool%d_azc_checkbutton", prefKey<&P::tool_auto_milling_z>()).each(1, 5),
        customRow("default_coordsys_spinbutton", BoundKind::Spin, prefKey<&P::default_coordsys>(),
                  fillDefaultCoordsys, applyDefaultCoordsys),

        // G-code programs and PLC
        textRow("file_preprocessor_entry", prefKey<&P::preprocessor_cmd>()),
        numberRow("mcode%d_spinbutton", prefKey<&P::tool_cnc_mcode>(), BindRule::Integer).each(1, 5),
        flagRow("mintrac_radiobutton", prefKey<&P::auto_cnc_tool_management>())
            .partner("full_cnc_radiobutton"),
        flagRow("cnc_toff_auto_radiobutton", prefKey<&P::auto_cnc_tool_offsets>())
            .partner("cnc_toff_g43_radiobutton"),
        flagRow("compress_rapids_checkbutton", prefKey<&P::compress_cnc_rapids>()),
        flagRow("cnc_restart_g1_radiobutton", prefKey<&P::cnc_restart_to_last_line>())
            .partner("cnc_restart_g0_radiobutton"),
        textRow("canned_cycles_entry", prefKey<&P::canned_cycles_prg>()),
        flagRow("reload_fullcnc_checkbutton", prefKey<&P::auto_reload_cnc_jobs>()),
        textRow("subprograms_dir_entry", prefKey<&P::cnc_subprograms_dir>()),
        flagRow("enable_plc_checkbutton", prefKey<&P::plc_enabled>()),
        textRow("plc_program_entry", prefKey<&P::plc_program_file>()),
    };
}

}  // namespace
}  // namespace bind_general

const BindingTable& generalSetupBindings() {
    static const BindingTable rows = bind_general::generalRows();
    return rows;
}
