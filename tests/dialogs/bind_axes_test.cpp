// The bindings of the axis and interface-board pages on the real settings dialog: their special rules as
// one table of cases, long MELSEC addresses, and the pages' screenshots.
#include <gtest/gtest.h>

#include "tests/dialogs/bind_io_fixture.h"

#include <climits>
#include <string>

namespace {

using P = QorControlPrefs;

// Each test puts values into prefs_, lets open() fill the real widgets from them, edits widgets by
// name and lets apply() write the widgets back before comparing. PageCases hands this to runCases,
// which uses fresh preferences for each case and opens a second time; the other tests work on the
// fixture's own record. The order matters: a changed preference shows only after open(), and an
// edit reaches the record only after apply().
class SettingsBindAxesGui : public BindPagesTest {};

// The C axis's rotation limit: the stored value, the button the dialog then shows, and what the next
// apply with that button stores.
struct RotationLimitCase {
    // Written straight into the record, so it may be a value that no button stands for, such as
    // 540 or 90.
    double stored;
    const char* shown;
    // Differs from the stored value where a button stands for more than one number: 540 comes back
    // as 720, and 90 as 0.
    double applied;
};

// Nothing is edited between open() and apply(), so the applied value comes from the button alone.
// The cases share one dialog and one record, so each open() also has to move the choice away from
// the button the case before left active.
TEST_F(SettingsBindAxesGui, RotationLimits) {
    const RotationLimitCase cases[] = {
        {180, "rot_limit_posit180_radiobutton", 180}, {-360, "rot_limit_360_radiobutton", -360},
        {-180, "rot_limit_180_radiobutton", -180},    {360, "rot_limit_posit360_radiobutton", 360},
        {540, "rot_limit_custom_radiobutton", 720},   {720, "rot_limit_custom_radiobutton", 720},
        {90, "rot_no_limit_radiobutton", 0},          {0, "rot_no_limit_radiobutton", 0},
    };
    // The checks are expectations and not assertions, so a failing limit doesn't stop the rest;
    // the trace names the stored value it belongs to.
    for (const RotationLimitCase& c : cases) {
        SCOPED_TRACE(c.stored);
        prefs_->c_rot_limit = c.stored;
        open();
        EXPECT_TRUE(isActive(c.shown));
        apply();
        EXPECT_EQ(prefs_->c_rot_limit, c.applied);
    }
}

// A case lists its name, the preferences before opening, the edit, the check of the record and the
// check after reopening; runCases skips a nullptr step. The edit runs after the first open and
// before apply, so expectations placed there test how the stored values are first shown. In the
// centimetre case length_units is 10, so an entered 0.5 is stored as 5.
TEST_F(SettingsBindAxesGui, PageCases) {
    runCases({
        {"the 0-180 button stores 180", nullptr,
         [](BindPagesTest& t) { t.setActive("rot_limit_posit180_radiobutton", true); },
         [](const P& p) { EXPECT_EQ(p.c_rot_limit, 180); },
         [](BindPagesTest& t) { EXPECT_TRUE(t.isActive("rot_limit_posit180_radiobutton")); }},
        {"C2 above a turn shows custom and stores 720", [](P& p) { p.c2_rot_limit = 400; },
         [](BindPagesTest& t) { EXPECT_TRUE(t.isActive("c2_limit_custom_radiobutton")); },
         [](const P& p) { EXPECT_EQ(p.c2_rot_limit, 720); }, nullptr},
        {"C2 at 90 shows no limit and stores 0", [](P& p) { p.c2_rot_limit = 90; },
         [](BindPagesTest& t) { EXPECT_TRUE(t.isActive("c2_no_limit_radiobutton")); },
         [](const P& p) { EXPECT_EQ(p.c2_rot_limit, 0); }, nullptr},
        {"the encoder's direction check stores the resolution negative", nullptr,
         [](BindPagesTest& t) {
             // One key carries both widgets: the spin button gives the size and the check gives
             // the sign, so 4000 with the check on is stored as -4000.
             t.setSpin("c_encoder_res_spinbutton", 4000);
             t.setActive("c_fb_enc_dir_checkbutton", true);
         },
         [](const P& p) { EXPECT_EQ(p.c_fb_encoder_res, -4000); },
         [](BindPagesTest& t) {
             // Reopening has to split the key again. Showing -4000 in the spin button, or leaving
             // the check off, would turn the direction round at the next apply.
             EXPECT_EQ(t.spinValue("c_encoder_res_spinbutton"), 4000);
             EXPECT_TRUE(t.isActive("c_fb_enc_dir_checkbutton"));
         }},
        {"the gantry's V button stores 'Y'", [](P& p) { p.gantry_master_axis = 'X'; },
         [](BindPagesTest& t) {
             // The stored 'X' must come up as the U button first; otherwise V could be active
             // already and the click would prove nothing.
             EXPECT_TRUE(t.isActive("u_gantry_radiobutton"));
             t.setActive("v_gantry_radiobutton", true);
         },
         [](const P& p) { EXPECT_EQ(p.gantry_master_axis, 'Y'); }, nullptr},
        {"a gantry axis that is neither shows V and stores 'Y'", [](P& p) { p.gantry_master_axis = 'Z'; },
         [](BindPagesTest& t) { EXPECT_TRUE(t.isActive("v_gantry_radiobutton")); },
         [](const P& p) { EXPECT_EQ(p.gantry_master_axis, 'Y'); }, nullptr},
        {"fine tuning off clears only X's rotor position",
         [](P& p) {
             // Y gets a position too, so that a clear reaching beyond X would be noticed.
             p.x_home_rotor_pos = 11;
             p.y_home_rotor_pos = 22;
         },
         [](BindPagesTest& t) {
             // The check is derived from the stored positions on opening. After the apply it shows
             // off although Y still holds 22, so Y's position does not turn it on.
             EXPECT_TRUE(t.isActive("fine_tune_home_checkbutton"));
             t.setActive("fine_tune_home_checkbutton", false);
         },
         [](const P& p) {
             // -1 is the cleared value; 0 would be a different result and fails here.
             EXPECT_EQ(p.x_home_rotor_pos, -1);
             EXPECT_EQ(p.y_home_rotor_pos, 22);
         },
         [](BindPagesTest& t) { EXPECT_FALSE(t.isActive("fine_tune_home_checkbutton")); }},
        {"fine tuning on keeps every rotor position", [](P& p) { p.x_home_rotor_pos = 11; }, nullptr,
         [](const P& p) { EXPECT_EQ(p.x_home_rotor_pos, 11); }, nullptr},
        {"drive numbers beyond the spin buttons' 9 show and stay whole",
         [](P& p) {
             // Both numbers lie above the 9 in the case's name. GTK clamps a value to the spin
             // button's range, so a plain fill would show 9 and the next apply would store that,
             // changing a drive nobody edited.
             p.x2_drive = 10;
             p.a_gantry_ib_drive = 12;
         },
         [](BindPagesTest& t) {
             EXPECT_EQ(t.spinValue("x2_drive_spinbutton"), 10);
             EXPECT_EQ(t.spinValue("a_gantry_drive_spinbutton"), 12);
         },
         [](const P& p) {
             EXPECT_EQ(p.x2_drive, 10);
             EXPECT_EQ(p.a_gantry_ib_drive, 12);
         },
         nullptr},
        {"in centimetres a turn distance is read in cm", [](P& p) { p.length_units = 10; },
         [](BindPagesTest& t) { t.setSpin("y_turn_dist_spinbutton", 0.5); },
         [](const P& p) { EXPECT_EQ(p.y_turn_dist, 5); }, nullptr},
        {"the base port 378 stores 0x378 and shows 0378", nullptr,
         [](BindPagesTest& t) { t.setText("interface_board_address_entry", "378"); },
         [](const P& p) { EXPECT_EQ(p.interface_base_port, 0x378); },
         [](BindPagesTest& t) { EXPECT_EQ(t.textOf("interface_board_address_entry"), "0378"); }},
        {"a base port text without hexadecimal digits keeps the port",
         [](P& p) { p.interface_base_port = 0x278; },
         [](BindPagesTest& t) { t.setText("interface_board_address_entry", "xyz"); },
         [](const P& p) { EXPECT_EQ(p.interface_base_port, 0x278); }, nullptr},
        {"a baud rate is read from its leading digits", nullptr,
         [](BindPagesTest& t) {
             // The three texts cover digits followed by letters, no digits at all, and a number
             // too large for an int.
             t.setText("modbus_baudrate_entry", "19200abc");
             t.setText("melsecnet_baudrate_entry", "abc");
             t.setText("modbus_base_io_addr_entry", "99999999999999");
         },
         [](const P& p) {
             // Reading stops at the first letter, text without digits gives 0, and the oversized
             // number is held at INT_MAX instead of wrapping. The base port differs: text without
             // hexadecimal digits leaves it as it was.
             EXPECT_EQ(p.modbus_baudrate, 19200);
             EXPECT_EQ(p.melsecnet_baudrate, 0);
             EXPECT_EQ(p.modbus_base_io_addr, INT_MAX);
         },
         [](BindPagesTest& t) { EXPECT_EQ(t.textOf("modbus_baudrate_entry"), "19200"); }},
        {"QorBUS-UDP stores driver 4 on board version 1.0", nullptr,
         [](BindPagesTest& t) { t.setText("driver_type_combo_entry", "QorBUS-UDP"); },
         [](const P& p) {
             // The one driver text is expected to settle two keys, the type and the board version.
             EXPECT_EQ(p.driver_type, 4);
             EXPECT_EQ(p.driver_board_version, 1.0);
         },
         [](BindPagesTest& t) { EXPECT_EQ(t.textOf("driver_type_combo_entry"), "QorBUS-UDP"); }},
        {"the address and Modbus entries store by their numbers", nullptr,
         [](BindPagesTest& t) {
             t.setText("qorbus_broadcast_ipaddr_entry", "10.0.0.255");
             t.setText("qorbus_9_ipaddr_entry", "10.0.0.9");
             t.setText("modbus_in107_entry", "2:R7");
             t.setText("modbus_out108_entry", "2:8");
             t.setText("melsecnet_io223_entry", "0:Y0017");
         },
         [](const P& p) {
             // The number in a widget's name is not always the array index: broadcast has slot 10
             // after address 9, input 107 is slot 7, output 108 is slot 0 and MELSEC 223 is slot
             // 23. A wrong offset would store the text under another signal.
             EXPECT_STREQ(p.qorbus_ipaddr[10], "10.0.0.255");
             EXPECT_STREQ(p.qorbus_ipaddr[9], "10.0.0.9");
             EXPECT_STREQ(p.modbus_inputs[7], "2:R7");
             EXPECT_STREQ(p.modbus_outputs[0], "2:8");
             EXPECT_STREQ(p.melsecnet_io_addrs[23], "0:Y0017");
         },
         nullptr},
    });
}

// A MELSEC address longer than its field keeps 39 characters and never writes past it.
TEST_F(SettingsBindAxesGui, LongMelsecAddressIsCut) {
    open();
    // 100 characters are well past the 39 that are kept, so the cut has to happen on the way into
    // the record.
    const std::string address(100, 'm');
    setText("melsecnet_io223_entry", address);
    apply();
    // The string is built up to the terminator, so this checks the length and the termination
    // together: a missing terminator would make it run on past the 39.
    EXPECT_EQ(std::string(prefs_->melsecnet_io_addrs[23]), address.substr(0, 39));
}

// The record is set before open() to values that show the special rules: 720 selects the custom
// button, and -2048 shows as 2048 with the direction check on. The axes page is saved twice,
// scrolled to a different widget each time.
TEST_F(SettingsBindAxesGui, Screenshots) {
    prefs_->c_rot_limit = 720;
    prefs_->c_fb_encoder_res = -2048;
    open();
    saveScreenshot("vbox4", "x_drive_spinbutton", "settings_dialog_axes.png");
    saveScreenshot("vbox4", "c_drive_spinbutton", "settings_dialog_axes_rotary.png");
    saveScreenshot("vbox14", "driver_type_combo", "settings_dialog_interface.png");
}

}  // namespace
