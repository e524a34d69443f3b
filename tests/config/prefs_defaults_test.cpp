// Spot checks of a new record's defaults, group by group.
#include <gtest/gtest.h>

#include <string>

#include "config/qorcontrol_prefs.h"
#include "platform/paths.h"
#include "tests/support/temp_dir.h"

namespace {

// The comparison is exact, with no tolerance, which suits defaults that are plain constants. A
// failure is reported at a line of this helper, not at the caller's.
void expectPoint(const point3d& point, double x, double y, double z) {
    EXPECT_EQ(point.x, x);
    EXPECT_EQ(point.y, y);
    EXPECT_EQ(point.z, z);
}

TEST(PrefsRecordDefaults, FilesAndCommands) {
    QorControlPrefs prefs;
    // The texts are character arrays, so EXPECT_STREQ is needed to compare their contents;
    // EXPECT_EQ with a literal would compare addresses.
    EXPECT_STREQ(prefs.machine_name, "");
    EXPECT_STREQ(prefs.dxf2xml_cmd, "dxf2xml");
    EXPECT_STREQ(prefs.locate_cmd, "qordigi -locate target_image.txt");
    EXPECT_STREQ(prefs.canned_cycles_prg, "canned_cycles/PROG_G8#.cnc");
    EXPECT_STREQ(prefs.cnc_subprograms_dir, ".");
    EXPECT_EQ(prefs.plt_file_resolution, 1000);
}

TEST(PrefsRecordDefaults, Tools) {
    QorControlPrefs prefs;
    // There is one code for each tool, 41 to 51 in steps of two. The loop below indexes this array
    // up to kTools, so more tools need more entries here.
    const int mcodes[] = {41, 43, 45, 47, 49, 51};
    for (int t = 0; t < QorControlPrefs::kTools; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(prefs.tool_cnc_mcode[t], mcodes[t]);
        // Tools 0, 1 and 2 start active and the rest inactive.
        EXPECT_EQ(prefs.tool_active[t], t <= 2);
        // Here EXPECT_EQ does compare contents, because the right side is a std::string; tool 3
        // must be called "Tool 3 Name".
        EXPECT_EQ(prefs.tool_caption[t], "Tool " + std::to_string(t) + " Name");
        EXPECT_EQ(prefs.tool_n_outputs[t], 1);
        EXPECT_EQ(prefs.tool_start_output[t], t);
        // Every output slot has its default, although tool_n_outputs is 1: the slots of a tool all
        // name the output with the tool's own number, and tool 0 alone has delays of 50.
        for (int k = 0; k < QorControlPrefs::kToolOutputs; ++k) {
            EXPECT_EQ(prefs.tool_activate_output[t][k], t);
            EXPECT_EQ(prefs.tool_activate_delay[t][k], t == 0 ? 50 : 0);
            EXPECT_EQ(prefs.tool_deactivate_delay[t][k], t == 0 ? 50 : 0);
        }
        EXPECT_EQ(prefs.tool_intensity[t], -1);
        EXPECT_EQ(prefs.tool_down_spd[t], 50);
        EXPECT_EQ(prefs.tool_acc_limit[t], 100000);
        EXPECT_TRUE(prefs.tool_symmetric[t]);
    }
    // Entry 0 is a filler that lets the pen number serve as index. Pens 1 to 5 map to themselves,
    // and 6 to 8 map to 1.
    const int pens[] = {0, 1, 2, 3, 4, 5, 1, 1, 1};
    for (int pen = 1; pen <= 8; ++pen) {
        EXPECT_EQ(prefs.hpgl_pens[pen], pens[pen]) << pen;
    }
}

TEST(PrefsRecordDefaults, SpindlesAndMeasuring) {
    QorControlPrefs prefs;
    EXPECT_STREQ(prefs.intensity_label, "Spindle Speed");
    EXPECT_STREQ(prefs.sp2_intensity_label, "Sp. 2 Speed");
    EXPECT_STREQ(prefs.intensity_label2, "Abrasive");
    EXPECT_EQ(prefs.max_intensity, 1024);
    EXPECT_EQ(prefs.sp2_max_intensity, 1024);
    EXPECT_EQ(prefs.spindle_direction_output, 10);
    EXPECT_TRUE(prefs.spindle_default_direction);
    EXPECT_EQ(prefs.spindle_current_min_value, 0.1);
    // Equality is exact, so the quotient is spelled out: a rounded 16.67 would not match. For
    // auto_g54z_speed it is the other way round, where the default is the decimal 8.33333333 and
    // 500.0 / 60 would fail.
    EXPECT_EQ(prefs.tool_measuring_speed, 1000.0 / 60);
    EXPECT_EQ(prefs.mat_thick_measuring_finetune_input, 14);
    EXPECT_EQ(prefs.auto_g54z_speed, 8.33333333);
    expectPoint(prefs.engrave_center, 250, 250, 0);
}

TEST(PrefsRecordDefaults, AxesAndMotion) {
    QorControlPrefs prefs;
    // A stored 0 marks a file from before this key existed. With the default driver_type of 3, a
    // file saved from an untouched record is therefore upgraded by QorControlPrefs::load.
    EXPECT_EQ(prefs.microstep_multiplier, 0);
    EXPECT_EQ(prefs.x_home_encoder_offset, -2147483647);
    EXPECT_EQ(prefs.ag_home_encoder_offset, -2147483647);
    // The order of this list is the expectation: each drive's default is its position, from 0 for
    // x_drive to 12 for a_gantry_ib_drive.
    const int drives[] = {prefs.x_drive,          prefs.y_drive,  prefs.z_drive,  prefs.c_drive,
                          prefs.uv_drive,         prefs.a_drive,  prefs.b_drive,  prefs.w_drive,
                          prefs.z2_drive,         prefs.c2_drive, prefs.x2_drive, prefs.y2_drive,
                          prefs.a_gantry_ib_drive};
    for (int k = 0; k < 13; ++k) {
        EXPECT_EQ(drives[k], k) << k;
    }
    EXPECT_EQ(prefs.a_gantry_home_input, 12);
    EXPECT_EQ(prefs.c_max_angle, 360);
    EXPECT_EQ(prefs.b_max_angle, 180);
    EXPECT_EQ(prefs.c_fb_encoder_res, 1024);
    EXPECT_EQ(prefs.x_turn_steps, 512);
    EXPECT_EQ(prefs.x_microsteps, 4);
    EXPECT_EQ(prefs.z2_turn_dist, 25);
    EXPECT_STREQ(prefs.homing_seq, "ABZ*");
    EXPECT_EQ(prefs.lathe_axis, ' ');
    EXPECT_EQ(prefs.gantry_master_axis, 'X');
    EXPECT_EQ(prefs.start_speed, 3.33);
    EXPECT_EQ(prefs.y_max_decel, 6000);
    EXPECT_EQ(prefs.z_ft_table_freq[11], 3300);
    EXPECT_EQ(prefs.z_ft_table_torque[3], 3.5);
    EXPECT_EQ(prefs.x_ft_table_torque[11], 0);
    expectPoint(prefs.limit_max, 1500, 1000, 0);
    EXPECT_TRUE(prefs.force_home);
    EXPECT_EQ(prefs.one_second_delay, -1);
}

TEST(PrefsRecordDefaults, Alarms) {
    QorControlPrefs prefs;
    EXPECT_STREQ(prefs.alarm_caption[0], "Out of limits");
    EXPECT_STREQ(prefs.alarm_caption[4], "C Drive Fault");
    EXPECT_STREQ(prefs.alarm_caption[7], "Check Console Alarms");
    EXPECT_STREQ(prefs.alarm_caption[12], "General Alarm 4");
    // All alarms start switched off, but with their sensors' on state set to true.
    for (int k = 0; k < QorControlPrefs::kAlarms; ++k) {
        EXPECT_FALSE(prefs.alarm_active[k]);
        EXPECT_TRUE(prefs.alarm_sensor_on_state[k]);
    }
}

TEST(PrefsRecordDefaults, BusesAndServers) {
    QorControlPrefs prefs;
    EXPECT_EQ(prefs.driver_type, 3);
    EXPECT_STREQ(prefs.qorbus_serialport, "COM1:");
    EXPECT_EQ(prefs.qorbus_udp_ncards, 1);
    EXPECT_EQ(prefs.qorbus_udp_port, 2005);
    // The last number of the address runs from 100 to 109 for entries 0 to 9. Entry 10 does not
    // follow the series and is checked by itself below.
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(prefs.qorbus_ipaddr[k], "192.168.1." + std::to_string(100 + k));
    }
    EXPECT_STREQ(prefs.qorbus_ipaddr[10], "192.168.1.255");
    // The numbers in these texts start at 1, so entry 7 holds 8. The melsecnet ones count in
    // hexadecimal: entry 23 is the 24th and ends in 18.
    EXPECT_STREQ(prefs.modbus_inputs[0], "1: 1");
    EXPECT_STREQ(prefs.modbus_outputs[7], "1: 8");
    EXPECT_STREQ(prefs.melsecnet_io_addrs[0], "0:X0001");
    EXPECT_STREQ(prefs.melsecnet_io_addrs[23], "0:X0018");
    EXPECT_EQ(prefs.interface_base_port, 888);
    for (int k = 0; k < QorControlPrefs::kLogicInputs; ++k) {
        EXPECT_EQ(prefs.log_func_input_b[k], 1);
    }
    // Account names start at 1 while the index starts at 0, so the first entry is "user1".
    for (int k = 0; k < QorControlPrefs::kAccounts; ++k) {
        EXPECT_EQ(prefs.server_username_a[k], "user" + std::to_string(k + 1));
        EXPECT_STREQ(prefs.server_password_a[k], "*");
    }
    EXPECT_STREQ(prefs.server_deny_mask, "255.255.255.255");
    EXPECT_STREQ(prefs.shared_wa_server, "localhost");
    EXPECT_EQ(prefs.shared_wa_percent_work, 52);
    EXPECT_STREQ(prefs.userver_url, QOR_DEFAULT_SERVER_URL);
}

TEST(PrefsRecordDefaults, ServerLogLivesInTheProfileFolder) {
    // The variable has to be set before the record is created, because the default log path is
    // built from it at that moment.
    testsupport::ScopedEnv profile("USERPROFILE", "/home/op/profile");
    QorControlPrefs prefs;
    EXPECT_STREQ(prefs.server_logfile, "/home/op/profile/qorcontrol_server.log");
}

TEST(PrefsRecordDefaults, WorkAreasVacuumAndRoll) {
    QorControlPrefs prefs;
    EXPECT_EQ(prefs.workarea_ready_in[0], 16);
    EXPECT_EQ(prefs.workarea_ready_in[1], 17);
    EXPECT_EQ(prefs.workarea_lock_out[1], 17);
    EXPECT_TRUE(prefs.workarea_ready_in_state[1]);
    expectPoint(prefs.workarea_ur[1], 0, 0, 0);
    EXPECT_EQ(prefs.first_vacuum_output, 8);
    EXPECT_EQ(prefs.vacuum_pump_output, 7);
    EXPECT_TRUE(prefs.roll_z_axis_motor);
    EXPECT_TRUE(prefs.roll_rewind_gripper_after);
    EXPECT_EQ(prefs.roll_limit_max, 10000);
    EXPECT_EQ(prefs.roll_gripper_output, 15);
    EXPECT_EQ(prefs.roll_trim_max_lenght, 10000);
    EXPECT_STREQ(prefs.roll_cnc_program, "roll_move.cnc");
    EXPECT_FALSE(prefs.enable_roll_control);
}

}  // namespace
