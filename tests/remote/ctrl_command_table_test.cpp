// The command table as the protocol's users see it: the help output, line by line, against the list
// of commands written out here, and the commands refused while the controller runs.
#include "remote/ctrl_command_table.h"
#include "tests/remote/ctrl_server_runner.h"
#include "tests/remote/ctrl_test_client.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/control/virtual_clock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// One expected row; both texts are compared character for character.
struct HelpRow {
    const char* name;
    const char* help;
};

// The order counts: the tests compare this list with the command table by index and with the help
// output line by line. A command added, moved or reworded in the table needs the same change here,
// down to trailing spaces such as the one that ends the scanLine text. Exit and User are not in
// the list, because the help output shows them ahead of the table's rows.
const HelpRow kHelpRows[] = {
    {"help", "Show Help"},
    {"moveTo", "MoveTo X,Y,[Z],[speed]"},
    {"moveTo6D", "MoveTo6D X,Y,Z,A,B,C,[speed],[DontWait]"},
    {"readDigitalInput", "readDigitalInput in"},
    {"waitDigitalInput", "waitDigitalInput in"},
    {"digitalOutput", "digitalOutput out_nr value"},
    {"reset", "Reset Controller"},
    {"enable", "Enable Drives"},
    {"disable", "Disable Drives"},
    {"reEnableDrives", "Re-Enable Drives"},
    {"getStatus", "getStatus"},
    {"getEmergency", "getEmergency"},
    {"checkDrivesEnabled", "checkDrivesEnabled"},
    {"isHoming", "isHoming"},
    {"lock", "Lock Controller"},
    {"unlock", "Unlock controller"},
    {"readAlarms", "readAlarms"},
    {"getPosition", "getPosition"},
    {"getPosition6D", "Get XYZABC Position"},
    {"getInstantSpeed", "getInstantSpeed"},
    {"getToolIntensityInfo", "getToolIntensityInfo"},
    {"getToolIntensity", "getToolIntensity"},
    {"setToolIntensity", "setToolIntensity value [aux]"},
    {"moveHome", "moveHome"},
    {"arcTo", "arcTo x,y,z cx,cy,cz dir speed"},
    {"polyline", "polyline n x,y,z x,y,z x,y,z ..."},
    {"polyline6D", "polyline6D n x,y,z,a,b,c x,y,z,a,b,c x,y,z,a,b,c ..."},
    {"scanLine", "scanLine x,y,z, x,y,z, speed, n v,v,v,v,v.... "},
    {"locateSensor", "locateSensor x,y,z speed i1 [i2]"},
    {"locateSensorAlongAxis", "locateSensorAlongAxis AxisName, AxisPos, speed i1 [i2]"},
    {"moveToSensor", "locateSensor x,y,z,a,b,c speed input"},
    {"setRelativeSpeed", "setRelativeSpeed percent"},
    {"getRelativeSpeed", "getRelativeSpeed"},
    {"getMaximumSpeed", "getMaximumSpeed speed"},
    {"readDigitalInputs", "readDigitalInputs n in1,in2,in3,..."},
    {"readAnalogInputs", "readAnalogInputs n, in1,in2,in3,..."},
    {"readSpindleCurrent", "readSpindleCurrent"},
    {"digitalOutputs", "digitalOutputs n, n1,v1 n2,v2, n3,v3 ..."},
    {"checkOutput", "checkOutput out_nr"},
    {"readKeyboard", "readKeyboard"},
    {"waitKey", "waitKey key_nr"},
    {"readAnalogInput", "readAnalogInput in"},
    {"selectTool", "selectTool nr"},
    {"enableTool", "enableTool"},
    {"disableTool", "disableTool"},
    {"getSelectedTool", "getSelectedTool"},
    {"setToolOrientation", "setToolOrientation"},
    {"getToolOrientation", "getToolOrientation"},
    {"headUp", "headUp"},
    {"headDown", "headDown"},
    {"headStatus", "headStatus"},
    {"delay", "delay n"},
    {"setLogicVars", "setLogicVars n, var1,v1 var2,v2 var3,v3 ..."},
    {"readLogicVars", "readLogicVars n var1,var2,var3 ..."},
    {"setLogicVar", "setLogicVar var,v"},
    {"readLogicVar", "readLogicVar var"},
    {"setNumericVars", "setNumericVars n, var1,v1 var2,v2 var3,v3 ..."},
    {"readNumericVars", "readNumericVars n var1,var2,var3 ..."},
    {"setNumericVar", "setNumericVar var,v"},
    {"readNumericVar", "readNumericVar var"},
    {"openJobFile", "openJobFile filename"},
    {"downloadServerJob", "downloadServerJob job_nr/NEXTJOB"},
    {"getJobName", "getJobName"},
    {"startJob", "startJob"},
    {"pauseJob", "pauseJob"},
    {"continueJob", "continueJob"},
    {"stopJob", "stopJob [soft]"},
    {"emergencyStop", "emergencyStop"},
    {"isExecutingJob", "isExecutingJob"},
    {"getJobNLines", "getJobNLines"},
    {"getJobLine", "getJobLine N"},
    {"getJobProgress", "getJobProgress"},
    {"requestJobShare", "requestJobShare n percent"},
    {"getJobMaterialThickness", "getJobMaterialThickness"},
    {"getJobMaterialType", "getJobMaterialType"},
    {"requestSharedWorkingArea", "requestSharedWorkingArea n x y llx lly urx ury tool"},
    {"getSharedWorkingArea", "getSharedWorkingArea n"},
    {"getNRegisteredSharedWorkingAreas", "getNRegisteredSharedWorkingAreas"},
    {"getPageOffset", "getPageOffset"},
    {"setSharedWorkingAreaBorder", "setSharedWorkingAreaBorder n npts x y x y x y..."},
    {"getNextSharedWorkingAreaPolyline", "getNextSharedWorkingAreaPolyline n reset"},
    {"markPolylineDone", "markPolylineDone poly_id"},
    {"checkPolylineDone", "checkPolylineDone poly_id"},
    {"waitingSharedWorkingAreas", "waitingSharedWorkingAreas"},
    {"getCoordsysOrigin", "getCoordsysOrigin N"},
    {"setCoordsysOrigin", "setCoordsysOrigin N,X,Y,Z"},
    {"moveCoordsysOrigin", "moveCoordsysOrigin N,X,Y,Z"},
    {"setWorkpieceWP", "setWorkpieceWP Ox,Oy,Oz, OFx,OFy,OFz, VXx,VXy,VXz, VYx,VYy,VYz, VZx,VZy,VZz"},
    {"getLoadedTool", "getLoadedTool"},
    {"loadTool", "loadTool"},
    {"getLimits", "getLimits"},
    {"executeGUICallback", "executeGUICallback"},
    {"mouseEvent", "mouseEvent x y btn"},
    {"getOpenDialogs", "getOpenDialogs"},
    {"getFormValues", "getFormValues form wid wid ..."},
    {"setFormValues", "getFormValues form wid val wid val ..."},
    {"getSelectedLines", "getSelectedLines"},
    {"dumpCNCActions", "dumpCNCActions"},
    {"reloadCtrlConfig", "reloadCtrlConfig"},
};

// Names whose table row has busy_check set. It is compared as a whole set, so both a missing and
// an extra check fail the test, and the order here is free. Near namesakes differ:
// readDigitalInputs is checked but readDigitalInput is not, and the same holds for digitalOutputs
// and digitalOutput. pauseJob, stopJob and emergencyStop are absent, since they have to work while
// the controller runs.
const std::set<std::string> kBusyChecked = {
    "moveTo",
    "moveTo6D",
    "waitDigitalInput",
    "reset",
    "enable",
    "disable",
    "reEnableDrives",
    "checkDrivesEnabled",
    "lock",
    "unlock",
    "readAlarms",
    "moveHome",
    "arcTo",
    "polyline",
    "polyline6D",
    "scanLine",
    "locateSensor",
    "locateSensorAlongAxis",
    "moveToSensor",
    "readDigitalInputs",
    "readAnalogInputs",
    "digitalOutputs",
    "readKeyboard",
    "waitKey",
    "readAnalogInput",
    "selectTool",
    "enableTool",
    "disableTool",
    "setToolOrientation",
    "headUp",
    "headDown",
    "delay",
    "openJobFile",
    "downloadServerJob",
    "startJob",
    "loadTool",
};

// Names are right-aligned in 18 columns, so "help" gets 14 spaces on top of the two leading ones.
// The width is a minimum: a longer name such as getNRegisteredSharedWorkingAreas, with 32
// characters, is printed whole and pushes its text to the right. snprintf would cut a line at 255
// characters, far more than the longest row needs.
std::string helpLine(const char* name, const char* help) {
    char line[256];
    snprintf(line, sizeof line, "  %18s - %s\r\n", name, help);
    return line;
}

}  // namespace

// Walks the table as its users must, up to the row with a null name, and collects the names and
// the busy-checked names for the set comparisons after the loop.
TEST(CtrlCommandTableTest, RowsAreThoseOfTheProtocolWithTheirBusyChecksAndAnEmptyEnd) {
    std::set<std::string> names;
    std::set<std::string> busy;
    int rows = 0;
    for (const CtrlCommand* row = g_ctrl_commands; row->name; ++row, ++rows) {
        // Stops before kHelpRows[99] would be read past its end, should the table have grown or
        // lost its end row. It has to be an ASSERT, as an EXPECT would let the loop run on.
        ASSERT_LT(rows, 99);
        EXPECT_STREQ(row->name, kHelpRows[rows].name);
        EXPECT_STREQ(row->help, kHelpRows[rows].help);
        EXPECT_NE(row->handler, nullptr) << row->name;
        names.insert(row->name);
        if (row->busy_check) {
            busy.insert(row->name);
        }
    }
    // A table that ends early passes every comparison in the loop and is caught only here.
    EXPECT_EQ(rows, 99);
    // A set drops duplicates, so a name entered twice, in the table and in the list above alike,
    // would show up as 98.
    EXPECT_EQ(names.size(), 99u);
    EXPECT_EQ(busy, kBusyChecked);
    // The end row must be empty in all its fields, not just in the name that stops the loop.
    const CtrlCommand& end = g_ctrl_commands[99];
    EXPECT_TRUE(!end.name && !end.handler && !end.help && !end.busy_check);
}

TEST(CtrlCommandTableTest, HelpInEitherCaseSendsTheWholeListLineByLine) {
    // The declaration order matters: locals are destroyed in reverse, so the client and the server
    // runner are gone before the clock and the preferences they work with.
    testsupport::ScopedPrefs prefs;
    testsupport::VirtualClock clock;
    // The password has to be in the preferences before the login below, which is checked against
    // it.
    strcpy(prefs->server_password_a[0], "secret1");
    ctrltest::ServerRunner runner;
    ctrltest::TestClient client(runner.port());
    client.welcome();
    ASSERT_EQ(client.ask("USER user1 secret1"), "OK: Welcome");

    // Five lines come ahead of the table's rows: version, maker, heading, Exit and User. The
    // heading starts with LF CR and still counts as one line, so the client must not split the
    // output at a bare LF.
    std::vector<std::string> expected = {"qorcontrol version 8.0.4\r\n", std::string(kCtrlMakerLine) + "\r\n",
                                         "\n\rHelp:\r\n", helpLine("Exit", "Exit/Quit/Bye/Logout"),
                                         helpLine("User", "User username password")};
    for (const HelpRow& row : kHelpRows) {
        expected.push_back(helpLine(row.name, row.help));
    }
    // 5 + 99 = 104, the number of lines read for each command below.
    ASSERT_EQ(expected.size(), 104u);
    // The second form also ends in a lone LF, so the case of the command and the line end are
    // covered together.
    for (const char* command : {"help\r\n", "HELP\n"}) {
        client.send(command);
        EXPECT_EQ(client.lines(104), expected) << command;
    }
    EXPECT_EQ(client.ask("lock"), "OK: Controller locked");  // nothing more came after the list
}
