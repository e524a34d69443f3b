// Flow control against real peers: the external script run by /bin/sh from a folder whose name a
// shell would take for commands, nested programs reporting the variables they see through that
// script, and bus jumps on libmodbus's server (its own loopback address, 127.0.46.1).
#include "config/toolbox_current.h"
#include "drivers/modbus_driver.h"
#include "platform/paths.h"
#include "tests/drivers/modbus_peers.h"
#include "tests/program/run_testing.h"

#include <unistd.h>

#include <cstdio>
#include <sstream>
#include "tests/support/control/unowned.h"

namespace {

using Trace = std::vector<std::string>;

// Each run appends its argument count and arguments, '|' after each, as one line; the exit code is
// QOR_TEST_SCRIPT_EXIT ("kill": the script kills itself).
const char kScript[] =
    "printf '%s|' \"$#\" \"$@\" >> \"$(dirname \"$0\")/args.txt\"\n"
    "printf '\\n' >> \"$(dirname \"$0\")/args.txt\"\n"
    "[ \"$QOR_TEST_SCRIPT_EXIT\" = kill ] && kill -9 $$\n"
    "exit \"${QOR_TEST_SCRIPT_EXIT:-0}\"\n";

// Each test builds an externalScriptAction or a program that runs one, executes it, and reads back
// through runs() what the shell received. The script stands in the configured subprogram folder,
// so a test that changes cnc_subprograms_dir also changes which script is found.
class CncFlowControlScriptPeer : public CncRunFixture {
  protected:
    // The base fixture is built first, so dir already exists here. A shell that evaluated this
    // folder name instead of quoting it would split it at the spaces and create a file named x,
    // which the first test looks for.
    CncFlowControlScriptPeer() : scripts(dir.file("my scripts $(touch x)")) {
        EXPECT_TRUE(platform::makeFolders(scripts));
        EXPECT_TRUE(testsupport::writeFile(scripts + "/qorcontrol_external_script.bat", kScript));
        snprintf(prefs->cnc_subprograms_dir, sizeof prefs->cnc_subprograms_dir, "%s", scripts.c_str());
    }
    // The lines the script wrote, each split at '|'.
    std::vector<std::vector<std::string>> runs() const {
        // Field 0 of each line is the argument count and the arguments follow. The '|' that ends
        // each line adds no empty last field, because getline stops at the end of the input, while
        // an empty argument between two bars stays as an empty field.
        std::vector<std::vector<std::string>> all;
        std::istringstream lines(testsupport::readFile(scripts + "/args.txt"));
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> fields;
            std::istringstream parts(line);
            for (std::string field; std::getline(parts, field, '|');) {
                fields.push_back(field);
            }
            all.push_back(fields);
        }
        return all;
    }

    std::string scripts;
    ActionContext context;
    // Its number matches the label 50 in the jump cases, but a jump is recognised by this object's
    // address in context.jump_target.
    MarkAction label{50};
};

TEST_F(CncFlowControlScriptPeer, TheScriptGetsItsValuesAsSeparateArguments) {
    // The eleven arguments are I, J and K (0, -2.5, 3.25), the selected tool, six coordinates and
    // the block number: 3 + 1 + 6 + 1. The coordinates carry six decimals, the other numbers just
    // the digits they need.
    externalScriptAction script(42, -1, 0, -2.5f, 3.25f);
    context.selected_tool = 2;
    context.curr_pos = point(1.5, -2, 3, 0.1, 0, 0);
    EXPECT_FALSE(script.execute(&controller, &context));
    EXPECT_EQ(runs(), (std::vector<std::vector<std::string>>{{"11", "0", "-2.5", "3.25", "2", "1.500000",
                                                              "-2.000000", "3.000000", "0.100000", "0.000000",
                                                              "0.000000", "42"}}));
    // The file would appear in the directory the command ran in, so the working directory, the
    // temporary folder and the script folder are each checked.
    EXPECT_NE(access("x", F_OK), 0) << "no shell read the folder's name";
    EXPECT_NE(access(dir.file("x").c_str(), F_OK), 0);
    EXPECT_NE(access((scripts + "/x").c_str(), F_OK), 0);
}

// Exit 0 goes on, 1 jumps when a label is given, and 2 or death by a signal stops the run with a
// log line.
TEST_F(CncFlowControlScriptPeer, TheExitCodeGoesOnJumpsOrStops) {
    struct Case {
        const char* exit;
        int label;
        bool stops, jumps;
    } cases[] = {
        {"0", 50, false, false}, {"1", 50, false, true},    {"1", 0, false, false},
        {"2", 50, true, false},  {"kill", 50, true, false},
    };
    for (const Case& c : cases) {
        // Scoped to one pass of the loop, so the next case starts without this exit code; the log
        // capture below likewise holds the text of one case.
        testsupport::ScopedEnv exit("QOR_TEST_SCRIPT_EXIT", std::string(c.exit));
        testsupport::ScopedLog caseLog;
        externalScriptAction script(30, c.label, 0, 0, 0);
        // Set even for the case with label 0, so it is the label and not a missing target that
        // keeps exit 1 from jumping there.
        script.target = &label;
        context.jump_target = nullptr;
        EXPECT_EQ(script.execute(&controller, &context), c.stops) << "exit " << c.exit;
        EXPECT_EQ(context.jump_target != nullptr, c.jumps) << "exit " << c.exit;
        EXPECT_EQ(script.done, !c.stops);
        EXPECT_EQ(caseLog.text(), c.stops ? "N30 - Error executing external command \n" : "")
            << "exit " << c.exit;
    }
    // The killed run counts too, because the script writes its arguments before it kills itself.
    EXPECT_EQ(runs().size(), 5u);
}

TEST_F(CncFlowControlScriptPeer, AMissingScriptStopsTheRun) {
    // The folder "none" is not created, so the shell has no script to run and the action fails as
    // it does for a bad exit code.
    snprintf(prefs->cnc_subprograms_dir, sizeof prefs->cnc_subprograms_dir, "%s", dir.file("none").c_str());
    externalScriptAction script(31, -1, 0, 0, 0);
    EXPECT_TRUE(script.execute(&controller, &context));
    EXPECT_EQ(log.text(), "N31 - Error executing external command \n");
}

// The nested program hands #1100 to #1113 and #1010 on to the script, three at a time.
TEST_F(CncFlowControlScriptPeer, ANestedProgramSeesTheCallersVariables) {
    ToolBoxTable table;
    const std::shared_ptr<ToolBoxTable> previous = currentToolbox();
    // The shared pointer merely refers to the table on this stack frame, so the table must not
    // stay current once the test returns.
    setCurrentToolbox(testsupport::unowned(&table));
    table.tool_in_use = 3;
    ToolBoxEntry& tool = table.entries[3];
    tool.max_speed = 120;
    tool.spindle_speed = 18000;
    tool.spindle_dir = true;
    tool.comp_h = 42.5;
    tool.comp_r = 3;
    tool.parameter = 9;
    prefs->use_toolbox = true;
    // Index 2 belongs to coord_system 2, set below. The script sees that system as 55, which is 53
    // + 2, followed by this offset as 12.5, -4 and 3.
    prefs->cnc_coordsys[2] = {12.5, -4, 3};
    ASSERT_TRUE(testsupport::writeFile(dir.file("nested.cnc"),
                                       "N1 G300 I#1100 J#1101 K#1102\n"
                                       "N2 G300 I#1103 J#1104 K#1105\n"
                                       "N3 G300 I#1106 J#1107 K#1108\n"
                                       "N4 G300 I#1109 J#1110 K#1111\n"
                                       "N5 G300 I#1112 J#1113 K#1010\n"
                                       "N6 G300 I#1011 J#1012\n"));
    context.coord_system = 2;
    context.curr_pos.f = 250;
    context.spindle_on = true;
    context.intensity = 0.75;
    context.spindle_cw = true;
    context.selected_tool = 2;
    // The two values become #1010 and #1011. #1012 was not passed and reaches the script as 0.
    subprogramAction call(10, dir.file("nested.cnc").c_str(), {7, 8.5});
    EXPECT_FALSE(call.execute(&controller, &context));
    setCurrentToolbox(previous);
    std::vector<std::string> seen;
    for (const auto& run : runs()) {
        // Skips the argument count and keeps I, J and K, so six runs give 18 values in the order
        // the program lists them. The last block has no K, which arrives as 0.
        seen.insert(seen.end(), run.begin() + 1, run.begin() + 4);
    }
    EXPECT_EQ(seen, (Trace{"55", "12.5", "-4", "3", "250", "1", "0.75", "1", "120", "18000", "1", "42.5", "3",
                           "9", "7", "8.5", "0", "0"}));
}

// G53 has no stored work offset: #1101 to #1103 read 0; without a warehouse tool #1108 on stay unset.
TEST_F(CncFlowControlScriptPeer, UnderG53TheOffsetVariablesAreZero) {
    // Filled with 7 so that a read of slot 0 under G53 would show up as 7 instead of the expected
    // 0.
    prefs->cnc_coordsys[0] = {7, 7, 7};
    ASSERT_TRUE(
        testsupport::writeFile(dir.file("nested.cnc"), "N1 G300 I#1100 J#1101 K#1103\nN2 G300 I#1108\n"));
    context.selected_tool = 2;
    subprogramAction call(10, dir.file("nested.cnc").c_str(), {});
    EXPECT_FALSE(call.execute(&controller, &context));
    const auto seen = runs();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ((Trace{seen[0][1], seen[0][2], seen[0][3], seen[1][1]}), (Trace{"53", "0", "0", "0"}));
}

TEST(CncFlowControlBusPeer, BusJumpsReadTheDiscreteInputAndTheRegister) {
    testsupport::ScopedPrefs prefs;
    testsupport::RecordingController controller;
    // In simulation a conditional jump alternates instead of reading its input, so the bus would
    // not be asked.
    controller.simulation = false;
    modbustest::LogCapture log;
    modbustest::ModbusServer server("127.0.46.1");
    IBModBUSInterface bus("127.0.46.1", 9600, 100);
    // Constructing the interface is what makes it the global driver that jumpAction reads through;
    // the jumps below rely on it.
    ASSERT_EQ(g_modbus_driver, &bus);
    // Drops whatever was logged while connecting, so the empty log expected at the end speaks for
    // the reads alone.
    log.forget();
    MarkAction label(50);
    struct Case {
        int sensor, analog;
        bool on_st;
        bool input;
        int reg;
        bool jumps;
    } cases[] = {
        {4, -1, true, true, 0, true},    {4, -1, true, false, 0, false},  {4, -1, false, false, 0, true},
        {51, 10, true, false, 22, true}, {51, 10, true, false, 5, false}, {51, 10, false, false, 10, true},
    };
    for (const Case& c : cases) {
        server.setDiscreteInput(4, c.input);
        server.setHoldingRegister(51, c.reg);
        // The last argument selects the bus. With analog -1 the sensor is a discrete input
        // compared with on_st; otherwise it is a register and analog is the threshold. A register
        // of 10 against a threshold of 10 jumps here with on_st false, whereas the controller's
        // own analog test counts equality as reached.
        jumpAction jump(10, 50, c.sensor, c.analog, c.on_st, 1);
        jump.target = &label;
        ActionContext context;
        EXPECT_FALSE(jump.execute(&controller, &context));
        EXPECT_EQ(context.jump_target != nullptr, c.jumps) << "sensor " << c.sensor << " register " << c.reg;
        EXPECT_TRUE(jump.done);
    }
    EXPECT_EQ(log.text(), "") << "every read succeeded";
}

}  // namespace
