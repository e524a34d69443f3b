/* The interface between the controller and a machine builder's soft PLC.
 *
 * The PLC is a dynamic library that exports one function, plc_cycle. The controller calls it several
 * times a second with a PlcSharedRecord: the host writes the machine state (H) before the call and
 * reads back what the PLC may change (P) after it. Fast cycles exchange I/O with the machine; slow
 * ones only pass the state. Fields the host does not write every cycle (the read and write requests,
 * the analog requests, the serial-out fields and the output image) keep the PLC's values only when
 * set during a fast cycle (fast_cycle set).
 *
 * The record is a fixed binary layout: little-endian, natural alignment of a 64-bit platform, flags
 * one byte holding 0 or 1. Lengths in mm, angles in degrees. Plain C, so that a PLC can be written in
 * C or C++.
 */
#ifndef QORPLC_H
#define QORPLC_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#define QORPLC_STATIC_ASSERT static_assert
#else
#define QORPLC_STATIC_ASSERT _Static_assert
#endif

#define PLC_IO_POINTS 100       /* digital inputs and outputs in the images */
#define PLC_FLAGS 16            /* flags 0..15, the alarm and wait inputs 900..915 */
#define PLC_REGISTERS 16        /* numeric registers 800..815 */
#define PLC_SERIAL_OUT_BITS 400 /* one byte (0 or 1) per bit */
#define PLC_ANALOG_INPUTS 200

typedef struct plc_point3d {
    double x, y, z;
} plc_point3d;

/* The host's callbacks. They act on the controller of the last cycle; without one they do nothing
 * and answer 0, -1, false or none. Out-of-range arguments get the same answers. */
/* True when (x, y) lies in the current job's material, or there is no job. */
typedef bool (*plc_point_in_material_fn)(double x, double y);
/* Input n (100..600 only, else 0), analog or as 0/1. */
typedef int (*plc_read_input_fn)(unsigned n, bool analog);
/* Output n (100..600 only). */
typedef void (*plc_write_output_fn)(unsigned n, int value, bool analog);
/* True when (x, y) lies in the job of shared working area 0 or 1. */
typedef bool (*plc_point_in_shared_area_job_fn)(int area, double x, double y);
/* The area's tool, and for a registered area its requested point (then true). */
typedef bool (*plc_get_shared_area_fn)(int area, int* tool, double* x, double* y);
/* Asks for axis "XYZABC01" (a letter in either case); answers param2, or 0 when refused. */
typedef int (*plc_move_axis_fn)(char axis, unsigned index, double value, int param1, int param2);
/* Shows text in the status bar (copied by the host). */
typedef void (*plc_set_message_fn)(const char* text);
/* Positions of the first n (1 or 2) drives of the chained driver; true when no stop is pending. */
typedef bool (*plc_read_positions_fn)(int n, int* values);
/* 16 input states (0 or 1) of the extra serial-bus I/O, all 0 when it cannot be read. */
typedef const uint8_t* (*plc_read_extra_inputs_fn)(void);
/* Modbus coils or registers, count 1..32; -1 without a Modbus driver, else the transport's answer. */
typedef int (*plc_modbus_read_fn)(bool registers, int slave, int address, unsigned count, unsigned* values);
typedef int (*plc_modbus_write_fn)(bool registers, int slave, int address, unsigned count, int* values);
/* A drive register of the axis; -1 when it cannot be read. */
typedef int (*plc_read_drive_register_fn)(int axis, ...);
/* Installed by the PLC: sees every planned trajectory before it runs; false refuses it. The 3-D
 * planners pass points, the 6-D planner, jog and manual motion points6 (records of X, Y, Z, A, B, C,
 * F, S as doubles and N as an int). */
typedef bool (*plc_trajectory_hook)(int count, const plc_point3d* points, const void* points6,
                                    int current_tool, bool tool_on, int second_head_active,
                                    const plc_point3d* tool_offset);

typedef struct PlcSharedRecord {
    double x, y, z;       /* H position, mm */
    double a, b, c;       /* H degrees */
    double speed;         /* H mm/min */
    int32_t tool;         /* H 0..5 */
    uint8_t tool_enabled; /* H */
    uint8_t running;      /* H */
    uint8_t homing;       /* H */
    uint8_t paused;       /* H/P: set it to pause the machine */
    int32_t block_number; /* H: -1 without a running program */
    uint8_t fast_cycle;   /* H: I/O exchanged in this cycle */
    uint8_t stop;         /* H/P: set it to stop the machine */
    uint8_t reserved_70[2];
    int32_t alarm_index;            /* H: -1 none */
    int32_t input_count;            /* H: inputs in the image */
    int32_t output_count;           /* H: outputs in the image */
    uint8_t read_inputs;            /* P: fast cycles fill the input image */
    uint8_t write_outputs;          /* P: fast cycles write changed outputs */
    uint8_t inputs[PLC_IO_POINTS];  /* H */
    uint8_t outputs[PLC_IO_POINTS]; /* H/P */
    uint8_t reserved_286[2];
    const char* error_text;                       /* H/P: a text the operator must see; "" when none */
    double job_time;                              /* H: seconds since the job started, pauses included */
    uint8_t flags[PLC_FLAGS];                     /* H/P */
    int32_t serial_out_channel;                   /* P: card number, above 100 */
    int32_t serial_out_count;                     /* P: bits; sent as a multiple of 8 */
    uint8_t serial_out_bits[PLC_SERIAL_OUT_BITS]; /* P */
    plc_point_in_material_fn point_in_material;
    double z_correction;    /* H/P: mm to add to Z; the host writes 0 */
    uint8_t z_dialog_shown; /* H: the operator's Z adjustment is open */
    uint8_t reserved_745[7];
    double registers[PLC_REGISTERS];            /* H/P */
    uint8_t analog_requests[PLC_ANALOG_INPUTS]; /* P: read analog input n in fast cycles */
    double analog_values[PLC_ANALOG_INPUTS];    /* H */
    double feed_override;                       /* H/P: 1.0 when the operator's override is off */
    uint8_t tool_on_phase;                      /* H */
    uint8_t tool_off_phase;                     /* H */
    uint8_t reserved_2690[6];
    double manual_x; /* P: manual-motion target, or 100 (open jog), 200 (end jog) */
    double manual_y; /* P */
    double manual_z; /* P */
    plc_read_input_fn read_input;
    plc_write_output_fn write_output;
    uint8_t probing; /* H: a probing move runs */
    uint8_t reserved_2737[7];
    double spindle_current; /* H: A, of the selected intensity channel */
    uint8_t delaying;       /* H: a dwell runs */
    uint8_t reserved_2753[7];
    plc_point_in_shared_area_job_fn point_in_shared_area_job;
    plc_get_shared_area_fn get_shared_area;
    double intensity_scale; /* H/P: 0.2..2 */
    double intensity;       /* H/P: 0..1 */
    double spindle_speed;   /* H/P: 0..1 */
    int32_t frequency;      /* H/P: cycles per second, 1..10 */
    uint8_t reserved_2804[4];
    plc_move_axis_fn move_axis;
    uint8_t jog_dialog_shown; /* H */
    uint8_t reserved_2817[7];
    double tool_working_time; /* H: seconds, tools 1..5 */
    double b_correction;      /* H/P: degrees to add to B; the host writes 0 */
    plc_set_message_fn set_message;
    plc_read_positions_fn read_positions;
    plc_trajectory_hook trajectory_hook; /* H/P: none removes it */
    plc_read_extra_inputs_fn read_extra_inputs;
    int32_t warehouse_tool; /* H: tool number in the warehouse, -1 none */
    uint8_t reserved_2876[4];
    plc_modbus_read_fn modbus_read;
    plc_modbus_write_fn modbus_write;
    double tool_tip_x; /* H: mm, with the head's kinematics */
    double tool_tip_y;
    double tool_tip_z;
    uint8_t must_home; /* H */
    uint8_t reserved_2921[7];
    plc_read_drive_register_fn read_drive_register;
} PlcSharedRecord;

/* The PLC's entry, looked up by this name. */
void plc_cycle(PlcSharedRecord* record);

QORPLC_STATIC_ASSERT(sizeof(PlcSharedRecord) == 2936, "PlcSharedRecord size");
#define QORPLC_AT(field, offset) \
    QORPLC_STATIC_ASSERT(offsetof(PlcSharedRecord, field) == (offset), "PlcSharedRecord." #field)
QORPLC_AT(x, 0);
QORPLC_AT(y, 8);
QORPLC_AT(z, 16);
QORPLC_AT(a, 24);
QORPLC_AT(b, 32);
QORPLC_AT(c, 40);
QORPLC_AT(speed, 48);
QORPLC_AT(tool, 56);
QORPLC_AT(tool_enabled, 60);
QORPLC_AT(running, 61);
QORPLC_AT(homing, 62);
QORPLC_AT(paused, 63);
QORPLC_AT(block_number, 64);
QORPLC_AT(fast_cycle, 68);
QORPLC_AT(stop, 69);
QORPLC_AT(alarm_index, 72);
QORPLC_AT(input_count, 76);
QORPLC_AT(output_count, 80);
QORPLC_AT(read_inputs, 84);
QORPLC_AT(write_outputs, 85);
QORPLC_AT(inputs, 86);
QORPLC_AT(outputs, 186);
QORPLC_AT(error_text, 288);
QORPLC_AT(job_time, 296);
QORPLC_AT(flags, 304);
QORPLC_AT(serial_out_channel, 320);
QORPLC_AT(serial_out_count, 324);
QORPLC_AT(serial_out_bits, 328);
QORPLC_AT(point_in_material, 728);
QORPLC_AT(z_correction, 736);
QORPLC_AT(z_dialog_shown, 744);
QORPLC_AT(registers, 752);
QORPLC_AT(analog_requests, 880);
QORPLC_AT(analog_values, 1080);
QORPLC_AT(feed_override, 2680);
QORPLC_AT(tool_on_phase, 2688);
QORPLC_AT(tool_off_phase, 2689);
QORPLC_AT(manual_x, 2696);
QORPLC_AT(manual_y, 2704);
QORPLC_AT(manual_z, 2712);
QORPLC_AT(read_input, 2720);
QORPLC_AT(write_output, 2728);
QORPLC_AT(probing, 2736);
QORPLC_AT(spindle_current, 2744);
QORPLC_AT(delaying, 2752);
QORPLC_AT(point_in_shared_area_job, 2760);
QORPLC_AT(get_shared_area, 2768);
QORPLC_AT(intensity_scale, 2776);
QORPLC_AT(intensity, 2784);
QORPLC_AT(spindle_speed, 2792);
QORPLC_AT(frequency, 2800);
QORPLC_AT(move_axis, 2808);
QORPLC_AT(jog_dialog_shown, 2816);
QORPLC_AT(tool_working_time, 2824);
QORPLC_AT(b_correction, 2832);
QORPLC_AT(set_message, 2840);
QORPLC_AT(read_positions, 2848);
QORPLC_AT(trajectory_hook, 2856);
QORPLC_AT(read_extra_inputs, 2864);
QORPLC_AT(warehouse_tool, 2872);
QORPLC_AT(modbus_read, 2880);
QORPLC_AT(modbus_write, 2888);
QORPLC_AT(tool_tip_x, 2896);
QORPLC_AT(tool_tip_y, 2904);
QORPLC_AT(tool_tip_z, 2912);
QORPLC_AT(must_home, 2920);
QORPLC_AT(read_drive_register, 2928);
#undef QORPLC_AT

#ifdef __cplusplus
}
#endif

#endif /* QORPLC_H */
