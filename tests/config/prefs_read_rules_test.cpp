// How a preferences record takes a list read from a file: one small case per reading rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "config/qorcontrol_prefs.h"
#include "config/tool_usage.h"
#include "tests/config/attribute_rows.h"

namespace {

// Gives each test a new record and clears the usage seconds, which live outside the record and are
// written by reading a list, so a value from one test would otherwise reach the next.
class PrefsRecordReadRules : public testing::Test {
  protected:
    void SetUp() override {
        std::fill(std::begin(g_tool_usage_seconds), std::end(g_tool_usage_seconds), 0.0);
    }

    // Reads into the same record on every call, so a test can read a second list on top of the
    // first.
    void read(const std::vector<AttributeRow>& rows) {
        storable_attr_list list;
        appendRows(list, rows);
        prefs.read_attributes(list);
    }

    QorControlPrefs prefs;
};

TEST_F(PrefsRecordReadRules, TextsAreCutToTheirFieldsAndLabelsKeptWhole) {
    // 600 characters exceed both fixed fields, which keep 511 and 31 characters ahead of the
    // terminating zero. The console label has no such limit and keeps all 600.
    std::string longText(600, 'm');
    read({{"machine_name", "string", longText},
          {"server_username_a", "string", longText, 2},
          {"console_btn_label", "string", longText, 39}});
    EXPECT_EQ(std::string(prefs.machine_name), longText.substr(0, 511));
    EXPECT_EQ(std::string(prefs.server_username_a[2]), longText.substr(0, 31));
    EXPECT_EQ(prefs.console_btn_label[39], longText);
}

TEST_F(PrefsRecordReadRules, DigestBytesTakeTheLowEightBits) {
    // 427 is 0x1AB, of which 0xAB is kept; -1 has all bits set and gives 0xFF.
    read({{"admin_pass_hash", "int", "427", 5}, {"admin_pass_hash", "int", "-1", 6}});
    EXPECT_EQ(prefs.admin_pass_hash[5], 0xAB);
    EXPECT_EQ(prefs.admin_pass_hash[6], 0xFF);
}

TEST_F(PrefsRecordReadRules, ToolOutputsFollowTheNumberOfOutputsRead) {
    // With a count of 2, outputs are taken from keys with subindex 0 and 1, so the 9 without a
    // subindex does not replace the 7. The third output has no row and reads 3.
    read({{"tool_n_outputs", "int", "2", 3},
          {"tool_activate_output", "int", "9", 3},  // no subindex: a single output's, not taken
          {"tool_activate_output", "int", "7", 3, 0},
          {"tool_activate_output", "int", "8", 3, 1},
          {"tool_activate_delay", "double", "-30.000000", 3, 1},
          {"tool_deactivate_delay", "double", "4.000000", 3, 2}});  // a third off-delay: not for two
    EXPECT_EQ(prefs.tool_activate_output[3][0], 7);
    EXPECT_EQ(prefs.tool_activate_output[3][1], 8);
    EXPECT_EQ(prefs.tool_activate_output[3][2], 3);
    EXPECT_EQ(prefs.tool_activate_delay[3][1], -30);
    EXPECT_EQ(prefs.tool_deactivate_delay[3][2], 0);

    // With a count of 1 the key without a subindex is output 0's. Off-delays 1 and 2 are taken
    // here even though the tool has one output, whereas the tool with two outputs above refused
    // its third.
    read({{"tool_n_outputs", "int", "1", 4},
          {"tool_activate_output", "int", "9", 4},
          {"tool_deactivate_delay", "double", "-1.000000", 4, 1},
          {"tool_deactivate_delay", "double", "4.000000", 4, 2}});
    EXPECT_EQ(prefs.tool_activate_output[4][0], 9);
    EXPECT_EQ(prefs.tool_deactivate_delay[4][1], -1);
    EXPECT_EQ(prefs.tool_deactivate_delay[4][2], 4);
}

TEST_F(PrefsRecordReadRules, StoredUsageTimeOnlyRaisesTheCurrentOne) {
    // The larger of the current and the stored time wins: 100 against 250 leaves 250, and 300 then
    // replaces it. Loading an older file therefore can't turn the counter back.
    g_tool_usage_seconds[2] = 250;
    read({{"tool_usage_time", "double", "100.000000", 2}});
    EXPECT_EQ(g_tool_usage_seconds[2], 250);
    read({{"tool_usage_time", "double", "300.000000", 2}});
    EXPECT_EQ(g_tool_usage_seconds[2], 300);
}

TEST_F(PrefsRecordReadRules, AbsentLogicInputOperandReadsZeroAndStateIsCleared) {
    // Both flags are set beforehand so that the checks below show the read clearing them. Function
    // 3 gets a row for operand a only, and function 4 for operand b only.
    prefs.log_func_input_busy[3] = prefs.log_func_input_value[3] = true;
    read({{"log_func_input_a", "int", "12", 3}, {"log_func_input_b", "int", "1005", 4}});
    EXPECT_EQ(prefs.log_func_input_a[3], 12);
    EXPECT_EQ(prefs.log_func_input_b[3], 0);  // not the default 1
    EXPECT_EQ(prefs.log_func_input_b[4], 1005);
    EXPECT_EQ(prefs.log_func_input_f[3], 0);
    EXPECT_FALSE(prefs.log_func_input_i[3]);
    EXPECT_FALSE(prefs.log_func_input_busy[3]);
    EXPECT_FALSE(prefs.log_func_input_value[3]);
}

TEST_F(PrefsRecordReadRules, BroadcastAddressCopiesTheHighestAddressRead) {
    struct Case {
        std::vector<AttributeRow> rows;
        std::string broadcast;
    } cases[] = {
        {{{"qorbus_ipaddr", "string", "10.0.0.1", 0},
          {"qorbus_ipaddr", "string", "10.0.0.2", 1},
          {"qorbus_ipaddr", "string", "10.0.0.3", 2},
          {"qorbus_ipaddr", "string", "10.0.0.4", 3}},
         "10.0.0.4"},
        {{{"qorbus_ipaddr", "string", "10.0.0.4", 3}, {"qorbus_ipaddr", "string", "10.0.0.255", 10}},
         "10.0.0.255"},
        {{}, "192.168.1.100"},  // none read counts as element 0
    };
    // Element 10 is the broadcast address. With elements 0 to 3 read it takes element 3's text;
    // when element 10 has a row, that is itself the highest and stays as read. Each case uses a
    // new record so that addresses from an earlier case can't count.
    for (const Case& c : cases) {
        QorControlPrefs fresh;
        storable_attr_list list;
        appendRows(list, c.rows);
        fresh.read_attributes(list);
        EXPECT_EQ(std::string(fresh.qorbus_ipaddr[10]), c.broadcast);
    }
}

TEST_F(PrefsRecordReadRules, UnindexedAccountFillsEveryAccountWithoutItsOwnKeys) {
    // The fallback works key by key: account 4 has its own name but no password of its own, so it
    // ends up with "boss" and the shared password.
    read({{"server_username", "string", "operator"},
          {"server_password", "string", "secret"},
          {"server_username_a", "string", "boss", 4}});
    for (int k = 0; k < QorControlPrefs::kAccounts; ++k) {
        EXPECT_STREQ(prefs.server_username_a[k], k == 4 ? "boss" : "operator") << k;
        EXPECT_STREQ(prefs.server_password_a[k], "secret") << k;
    }
}

TEST_F(PrefsRecordReadRules, PenTableRowsComeFromTheSameList) {
    // The tct_ keys go to the table the record points to, with the index choosing the row, so row
    // 3 collects its three values from separate attributes.
    read({{"import_tool_table_enabled", "bool", "True"},
          {"tct_active", "bool", "True", 3},
          {"tct_tool_nr", "int", "4", 3},
          {"tct_depth", "double", "-2.500000", 3}});
    EXPECT_TRUE(prefs.import_tool_table_enabled);
    EXPECT_TRUE(prefs.import_tool_table->rows[3].active);
    EXPECT_EQ(prefs.import_tool_table->rows[3].tool_nr, 4);
    EXPECT_EQ(prefs.import_tool_table->rows[3].depth, -2.5);
}

TEST_F(PrefsRecordReadRules, KeyOfAnotherTypeIsRefusedWithAWarning) {
    testing::internal::CaptureStderr();
    // The first five rows carry a type their field does not take, even where the value would
    // convert, as with "7.000000" for an int. The last has the right type but only two of three
    // coordinates.
    read({{"machine_name", "int", "5"},
          {"x_drive", "double", "7.000000"},
          {"tool_radius", "string", "2.5", 1},
          {"mirror_x", "int", "1"},
          {"tct_n_pass", "double", "3.000000", 0},
          {"limit_max", "point3d", "(1,2)"}});
    std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(prefs.machine_name, "");
    EXPECT_EQ(prefs.x_drive, 0);
    EXPECT_EQ(prefs.tool_radius[1], 0);
    EXPECT_FALSE(prefs.mirror_x);
    EXPECT_EQ(prefs.import_tool_table->rows[0].n_pass, 1);
    // Had the two numbers been stored as they were parsed, x and y would now be 1 and 2.
    EXPECT_EQ(prefs.limit_max.x, 1500);  // an unparsable point leaves no coordinate behind
    EXPECT_EQ(prefs.limit_max.y, 1000);
    // Text keys and numeric keys are reported in different wordings, so one of each is looked for.
    EXPECT_NE(warnings.find("warning: \"machine_name\" - type \"int\" instead of \"string\""),
              std::string::npos);
    EXPECT_NE(warnings.find("warning: \"x_drive\" has type \"double\" instead of \"int\""),
              std::string::npos);
    EXPECT_NE(warnings.find("Error parsing point3d: wrong format '(1,2)' !"), std::string::npos);
}

}  // namespace
