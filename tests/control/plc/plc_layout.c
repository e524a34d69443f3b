/* Prints the size and the offset of every field of PlcSharedRecord as the compiler lays it out
 * from the header, one "name value" line each, for the layout check. */
#include "control/qorplc.h"

#include <stdio.h>

/* Writes the record's layout as plain text, so that it can be compared with another description of
   the same record. The macro uses its argument both as the printed label and as the member looked
   up, so a label cannot drift from its field, and a field that is renamed or removed in the header
   stops the build here. A field added to the header needs its own line in main to be shown. */
#define SHOW(field) printf(#field " %zu\n", offsetof(PlcSharedRecord, field))

int main(void) {
    /* The total size also reveals padding after the last field, which no offset can show. */
    printf("sizeof %zu\n", sizeof(PlcSharedRecord));
    SHOW(x);
    SHOW(y);
    SHOW(z);
    SHOW(a);
    SHOW(b);
    SHOW(c);
    SHOW(speed);
    SHOW(tool);
    SHOW(tool_enabled);
    SHOW(running);
    SHOW(homing);
    SHOW(paused);
    SHOW(block_number);
    SHOW(fast_cycle);
    SHOW(stop);
    SHOW(alarm_index);
    SHOW(input_count);
    SHOW(output_count);
    SHOW(read_inputs);
    SHOW(write_outputs);
    SHOW(inputs);
    SHOW(outputs);
    SHOW(error_text);
    SHOW(job_time);
    SHOW(flags);
    SHOW(serial_out_channel);
    SHOW(serial_out_count);
    SHOW(serial_out_bits);
    SHOW(point_in_material);
    SHOW(z_correction);
    SHOW(z_dialog_shown);
    SHOW(registers);
    SHOW(analog_requests);
    SHOW(analog_values);
    SHOW(feed_override);
    SHOW(tool_on_phase);
    SHOW(tool_off_phase);
    SHOW(manual_x);
    SHOW(manual_y);
    SHOW(manual_z);
    SHOW(read_input);
    SHOW(write_output);
    SHOW(probing);
    SHOW(spindle_current);
    SHOW(delaying);
    SHOW(point_in_shared_area_job);
    SHOW(get_shared_area);
    SHOW(intensity_scale);
    SHOW(intensity);
    SHOW(spindle_speed);
    SHOW(frequency);
    SHOW(move_axis);
    SHOW(jog_dialog_shown);
    SHOW(tool_working_time);
    SHOW(b_correction);
    SHOW(set_message);
    SHOW(read_positions);
    SHOW(trajectory_hook);
    SHOW(read_extra_inputs);
    SHOW(warehouse_tool);
    SHOW(modbus_read);
    SHOW(modbus_write);
    SHOW(tool_tip_x);
    SHOW(tool_tip_y);
    SHOW(tool_tip_z);
    SHOW(must_home);
    SHOW(read_drive_register);
    return 0;
}
