// The bindings of the measuring and spindle-current frames of the "Input / Output" page: tool length,
// tool radius and material thickness measuring, the jog dialog's material detection, the measuring
// set-up script and the current limiting of the two spindles.
#include "settings/settings_binding_pages.h"

namespace measure_bindings {
namespace {

using P = QorControlPrefs;

// The rows the three measuring cycles share, the widgets named after the frame's prefix and the keys
// after the cycle's: the start position (linear axes in the display unit, rotary ones in degrees as
// stored), the advance speed and the sensor's signals. A signal not used (-1) shows as 0.
#define QOR_MEASURING_CYCLE_ROWS(frame, cycle)                                                             \
    flagRow(#frame "_enable_checkbutton", prefKey<&P::cycle##_enabled>()),                                 \
        flagRow(#frame "_upload_checkbutton", prefKey<&P::cycle##_upload>()),                              \
        numberRow(#frame "_start_x_spinbutton", prefKey<&P::cycle##_start_x>(), BindRule::Length),         \
        numberRow(#frame "_start_y_spinbutton", prefKey<&P::cycle##_start_y>(), BindRule::Length),         \
        numberRow(#frame "_start_z_spinbutton", prefKey<&P::cycle##_start_z>(), BindRule::Length),         \
        numberRow(#frame "_start_a_spinbutton", prefKey<&P::cycle##_start_a>(), BindRule::Plain),          \
        numberRow(#frame "_start_b_spinbutton", prefKey<&P::cycle##_start_b>(), BindRule::Plain),          \
        numberRow(#frame "_start_c_spinbutton", prefKey<&P::cycle##_start_c>(), BindRule::Plain),          \
        numberRow(#frame "_speed_spinbutton", prefKey<&P::cycle##_speed>(), BindRule::Speed),              \
        optionalRow(#frame "_enable_output_active_checkbutton", #frame "_enable_output_spinbutton",        \
                    prefKey<&P::cycle##_enable_output>())                                                  \
            .negativeShownAsZero(),                                                                        \
        numberRow(#frame "_ready_delay_spinbutton", prefKey<&P::cycle##_enable_delay>(), BindRule::Plain), \
        optionalRow(#frame "_ready_input_active_checkbutton", #frame "_ready_input_spinbutton",            \
                    prefKey<&P::cycle##_ready_input>())                                                    \
            .negativeShownAsZero(),                                                                        \
        optionalRow(#frame "_approach_input_active_checkbutton", #frame "_approach_input_spinbutton",      \
                    prefKey<&P::cycle##_approach_input>())                                                 \
            .negativeShownAsZero(),                                                                        \
        numberRow(#frame "_finetune_input_spinbutton", prefKey<&P::cycle##_finetune_input>(),              \
                  BindRule::Integer)

// Each QOR_MEASURING_CYCLE_ROWS call expands to fourteen rows with commas between them and none
// after the last, so the call takes its own comma like a single row. The first argument starts the
// widget names and the second the QorControlPrefs members: thickmeasuring with mat_thick_measuring
// ties "thickmeasuring_speed_spinbutton" to mat_thick_measuring_speed. A row added to the macro
// therefore needs a member for all three cycles, or the file does not compile; a misspelt widget
// name is just a string and compiles all the same.
BindingTable measuringRows() {
    // Rows that belong to a single cycle follow its shared ones. Some widget names and keys use
    // different words, so look for both when changing a row: "_ready_delay_" goes with
    // enable_delay, "_define_offset_" with set_offset and "detect_top" with the detect_table and
    // det_table_start members. Among the shared rows, the enable output, ready input and approach
    // input have a check box beside the number; the fine-tune input is an Integer row without one.
    // The tool%d row runs from "tool1_limit_spindle_current_checkbutton" to
    // "tool5_limit_spindle_current_checkbutton" and leaves record 0, the head's, alone.
    return {
        // Tool length measuring
        QOR_MEASURING_CYCLE_ROWS(toolmeasuring, tool_measuring),
        flagRow("toolmeasuring_before_start_checkbutton", prefKey<&P::tool_measuring_before_start>()),
        flagRow("toolmeasuring_on_finish_checkbutton", prefKey<&P::tool_measuring_on_finish>()),
        flagRow("toolmeasuring_define_offset_checkbutton", prefKey<&P::tool_measuring_set_offset>()),
        numberRow("toolmeasuring_sensor_z_spinbutton", prefKey<&P::tool_measuring_sensor_z>(),
                  BindRule::Length),
        numberRow("toolmeasuring_spindle_nr_spinbutton", prefKey<&P::tool_measuring_spindle_nr>(),
                  BindRule::Integer),
        numberRow("toolmeasuring_warning_diff_spinbutton", prefKey<&P::tool_measuring_warning_diff>(),
                  BindRule::Plain),

        // Tool radius measuring
        QOR_MEASURING_CYCLE_ROWS(radius_measuring, radius_measuring),
        flagRow("radius_measuring_on_finish_checkbutton", prefKey<&P::radius_measuring_on_finish>()),
        flagRow("radius_measuring_define_offset_checkbutton", prefKey<&P::radius_measuring_set_offset>()),
        numberRow("radius_measuring_sensor_x_spinbutton", prefKey<&P::radius_measuring_sensor_x>(),
                  BindRule::Length),
        numberRow("radius_measuring_sensor_y_spinbutton", prefKey<&P::radius_measuring_sensor_y>(),
                  BindRule::Length),

        // Material thickness measuring
        QOR_MEASURING_CYCLE_ROWS(thickmeasuring, mat_thick_measuring),
        flagRow("thickmeasuring_reload_checkbutton", prefKey<&P::mat_thick_measuring_reload>()),
        numberRow("thickmeasuring_sensor_xoff_spinbutton", prefKey<&P::mat_thick_measuring_sensor_xoff>(),
                  BindRule::Length),
        numberRow("thickmeasuring_sensor_yoff_spinbutton", prefKey<&P::mat_thick_measuring_sensor_yoff>(),
                  BindRule::Length),
        numberRow("thickmeasuring_sensor_z_spinbutton", prefKey<&P::mat_thick_measuring_sensor_z>(),
                  BindRule::Length),
        flagRow("thickmeasuring_detect_top_checkbutton", prefKey<&P::mat_thick_detect_table>()),
        numberRow("thickmeasuring_detect_top_x_spinbutton", prefKey<&P::mat_thick_det_table_start_x>(),
                  BindRule::Length),
        numberRow("thickmeasuring_detect_top_y_spinbutton", prefKey<&P::mat_thick_det_table_start_y>(),
                  BindRule::Length),
        numberRow("thickmeasuring_detect_top_z_spinbutton", prefKey<&P::mat_thick_det_table_start_z>(),
                  BindRule::Length),

        // Automatic Z origin and the measuring set-up script
        flagRow("enable_auto_g54z_checkbutton", prefKey<&P::enable_auto_g54z>()),
        flagRow("auto_g54z_set_origin_checkbutton", prefKey<&P::auto_g54z_set_origin>()),
        numberRow("auto_g54z_tool_spinbutton", prefKey<&P::auto_g54z_tool>(), BindRule::Integer),
        numberRow("auto_g54z_sensor_spinbutton", prefKey<&P::auto_g54z_sensor_input>(), BindRule::Integer),
        numberRow("auto_g54z_output_spinbutton", prefKey<&P::auto_g54z_output>(), BindRule::Integer),
        numberRow("auto_g54z_delay_spinbutton", prefKey<&P::auto_g54z_delay>(), BindRule::Integer),
        numberRow("auto_g54z_speed_spinbutton", prefKey<&P::auto_g54z_speed>(), BindRule::Speed),
        numberRow("auto_g54z_offset_spinbutton", prefKey<&P::auto_g54z_offset>(), BindRule::Length),
        numberRow("auto_g54z_travel_spinbutton", prefKey<&P::auto_g54z_max_travel>(), BindRule::Length),
        flagRow("enable_measure_setup_script_checkbutton", prefKey<&P::enable_measure_setup_script>()),
        textRow("measure_setup_script_entry", prefKey<&P::measure_setup_script>()),

        // Spindle current
        flagRow("spindle_current_limit_checkbutton", prefKey<&P::enable_spindle_current_limit>()),
        numberRow("spindle_current_input_spinbutton", prefKey<&P::spindle_current_input>(),
                  BindRule::Integer),
        numberRow("spindle_current_scale_spinbutton", prefKey<&P::spindle_current_scale>(), BindRule::Plain),
        numberRow("spindle_current_offset_spinbutton", prefKey<&P::spindle_current_offset>(),
                  BindRule::Integer),
        numberRow("spindle_current_limit_spinbutton", prefKey<&P::spindle_current_limit>(), BindRule::Plain),
        numberRow("spindle_current_min_value_spinbutton", prefKey<&P::spindle_current_min_value>(),
                  BindRule::Plain),
        flagRow("tool%d_limit_spindle_current_checkbutton", prefKey<&P::tool_limit_spindle_current>())
            .each(1, 5),
        numberRow("sp2_current_input_spinbutton", prefKey<&P::sp2_current_input>(), BindRule::Integer),
        numberRow("sp2_current_scale_spinbutton", prefKey<&P::sp2_current_scale>(), BindRule::Plain),
        numberRow("sp2_current_offset_spinbutton", prefKey<&P::sp2_current_offset>(), BindRule::Integer),
        numberRow("sp2_current_limit_spinbutton", prefKey<&P::sp2_current_limit>(), BindRule::Plain),
        numberRow("sp2_current_min_value_spinbutton", prefKey<&P::sp2_current_min_value>(), BindRule::Plain),
    };
}

#undef QOR_MEASURING_CYCLE_ROWS

}  // namespace
}  // namespace measure_bindings

// Other files reach the table through this function, since measuringRows sits in an unnamed
// namespace and cannot be called from outside. The table describes bindings and holds no settings:
// its keys are built from member pointers given as template arguments, with no QorControlPrefs
// object involved. Values come into play when a row is filled or applied through a BindingSite,
// which carries the prefs, so one table serves whichever prefs object the site refers to.
const BindingTable& measuringBindings() {
    // The first call builds the rows and later calls skip the initialiser, so the long list is put
    // together once and a row keeps its address between calls. Building it here and not in a
    // global also avoids depending on the order in which source files set up their globals. If two
    // threads make the first call together, one waits until the other has finished the table.
    // Because rows is const, a caller that wants a changed row has to work on a copy, as withFill
    // does by taking its Binding by value.
    static const BindingTable rows = measure_bindings::measuringRows();
    // The static outlives the call, so the reference stays valid until static objects are
    // destroyed at program exit, and no rows are copied. Returning the result of measuringRows()
    // directly would hand out a reference to a temporary that is gone before the caller reads it.
    return rows;
}
