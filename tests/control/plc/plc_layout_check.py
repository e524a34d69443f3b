#!/usr/bin/env python3
"""Checks the soft-PLC record of the C header against the layout a PLC builder expects, declared
here independently with ctypes: the size and the offset of every field must agree.

Usage: plc_layout_check.py PROGRAM, where PROGRAM prints "sizeof N" and "field offset" lines."""
import ctypes as c
import subprocess
import sys

FN = c.c_void_p  # callbacks and the hook: 8-byte pointers
FLAG = c.c_uint8


class PlcSharedRecord(c.Structure):
    _fields_ = [
        ("x", c.c_double), ("y", c.c_double), ("z", c.c_double),
        ("a", c.c_double), ("b", c.c_double), ("c", c.c_double),
        ("speed", c.c_double),
        ("tool", c.c_int32),
        ("tool_enabled", FLAG), ("running", FLAG), ("homing", FLAG), ("paused", FLAG),
        ("block_number", c.c_int32),
        ("fast_cycle", FLAG), ("stop", FLAG), ("reserved_70", FLAG * 2),
        ("alarm_index", c.c_int32), ("input_count", c.c_int32), ("output_count", c.c_int32),
        ("read_inputs", FLAG), ("write_outputs", FLAG),
        ("inputs", FLAG * 100), ("outputs", FLAG * 100), ("reserved_286", FLAG * 2),
        ("error_text", c.c_char_p),
        ("job_time", c.c_double),
        ("flags", FLAG * 16),
        ("serial_out_channel", c.c_int32), ("serial_out_count", c.c_int32),
        ("serial_out_bits", c.c_uint8 * 400),
        ("point_in_material", FN),
        ("z_correction", c.c_double),
        ("z_dialog_shown", FLAG), ("reserved_745", FLAG * 7),
        ("registers", c.c_double * 16),
        ("analog_requests", FLAG * 200), ("analog_values", c.c_double * 200),
        ("feed_override", c.c_double),
        ("tool_on_phase", FLAG), ("tool_off_phase", FLAG), ("reserved_2690", FLAG * 6),
        ("manual_x", c.c_double), ("manual_y", c.c_double), ("manual_z", c.c_double),
        ("read_input", FN), ("write_output", FN),
        ("probing", FLAG), ("reserved_2737", FLAG * 7),
        ("spindle_current", c.c_double),
        ("delaying", FLAG), ("reserved_2753", FLAG * 7),
        ("point_in_shared_area_job", FN), ("get_shared_area", FN),
        ("intensity_scale", c.c_double), ("intensity", c.c_double), ("spindle_speed", c.c_double),
        ("frequency", c.c_int32), ("reserved_2804", FLAG * 4),
        ("move_axis", FN),
        ("jog_dialog_shown", FLAG), ("reserved_2817", FLAG * 7),
        ("tool_working_time", c.c_double), ("b_correction", c.c_double),
        ("set_message", FN), ("read_positions", FN), ("trajectory_hook", FN),
        ("read_extra_inputs", FN),
        ("warehouse_tool", c.c_int32), ("reserved_2876", FLAG * 4),
        ("modbus_read", FN), ("modbus_write", FN),
        ("tool_tip_x", c.c_double), ("tool_tip_y", c.c_double), ("tool_tip_z", c.c_double),
        ("must_home", FLAG), ("reserved_2921", FLAG * 7),
        ("read_drive_register", FN),
    ]


def main():
    printed = dict(line.split() for line in subprocess.run(
        [sys.argv[1]], check=True, capture_output=True, text=True).stdout.splitlines())
    expected = {"sizeof": c.sizeof(PlcSharedRecord)}
    expected.update((name, getattr(PlcSharedRecord, name).offset)
                    for name, _ in PlcSharedRecord._fields_ if not name.startswith("reserved_"))
    faults = [f"{name}: header {printed.get(name)}, expected {value}"
              for name, value in expected.items() if printed.get(name) != str(value)]
    faults += [f"{name}: not expected" for name in printed if name not in expected]
    if expected["sizeof"] != 2936:
        faults.append(f"declared size {expected['sizeof']}, not 2936")
    print("\n".join(faults) or f"{len(expected)} figures agree")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
