// The command client's lines byte for byte, and what it reads from each kind of reply.
#include "tests/remote/ctrl_client_peer.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using ctrltest::ClientPtr;
using ctrltest::CtrlClientPeer;
using ctrltest::ok;
using Operation = std::function<bool(CtrlClient*)>;

// Pairs one client call with the exact text it must put on the wire, without the line end.
struct LineCase {
    Operation operation;
    const char* line;  // "" when nothing may be sent
};

// Sized 33 so that the cases passing a count of 33 name real storage; that count must send
// nothing. Entries after the third are zero.
const int kOutputs[33] = {1, 2, 3};
const int kValues[33] = {1, 0, 1};
// 4.25 is exact in binary, so printing it with one decimal is a tie and gives 4.2, as the shared
// area border case expects. The polyline case with a count of 16385 also passes this array of two,
// so the client has to refuse the count before it reads any point.
const point3d kPoints[2] = {{1, 2, 3}, {4.25, 5, 6}};
const double kPoints6[1][6] = {{1, 2, 3, 4, 5, 6}};
const double kAxes[6] = {1, 2, 3, 0.1, 0.2, 0.3};
const double kScan[2] = {0.5, 1.5};

// The calls in the tables capture nothing, so they put their results in these shared places.
// Values stay from one case to the next, and a case that prints one must either have it written by
// its operation or set it beforehand.
int gInt = 0;
double gDouble = 0;
// Three rows of six, one for each array that getLimits fills; other cases borrow the first row.
double gSix[3][6];
char gText[257];
point3d gPoint, gOther, gThird;
bool gFlag = false;
RemoteStatus gStatus;

// The text is compared byte for byte, so double spaces and a trailing space are part of the
// expected line. Cases with an empty text are calls the client must refuse by itself: too many
// entries, or a null place for the result.
const LineCase kLineCases[] = {
    {[](CtrlClient* c) {
         // A speed of 0 is sent as 1000000.000 here, and moveTo does the same for 0, moveTo6D for
         // -1. The polyline case differs: its 0 goes out as 0.000.
         return CtrlClient::arcTo(c, {1, 2, 3}, {4, 5, 6}, 1, 0);
     },
     "arcto 1.000,2.000,3.000 4.000,5.000,6.000 1 1000000.000"},
    {[](CtrlClient* c) { return CtrlClient::continueJob(c); }, "continuejob"},
    {[](CtrlClient* c) { return CtrlClient::delay(c, 1.5); }, "delay 1.500"},
    {[](CtrlClient* c) { return CtrlClient::digitalOutput(c, 3, 1); }, "digitaloutput 3 1"},
    {[](CtrlClient* c) { return CtrlClient::digitalOutputs(c, 3, kOutputs, kValues); },
     "digitaloutputs 3 1 1 2 0 3 1 "},
    {[](CtrlClient* c) { return CtrlClient::digitalOutputs(c, 33, kOutputs, kValues); }, ""},
    {[](CtrlClient* c) { return CtrlClient::disable(c); }, "disable"},
    {[](CtrlClient* c) { return CtrlClient::disableTool(c); }, "disabletool"},
    {[](CtrlClient* c) { return CtrlClient::downloadServerJob(c, 0); }, "downloadServerJob NEXTJOB"},
    {[](CtrlClient* c) { return CtrlClient::downloadServerJob(c, 12); }, "downloadServerJob 12"},
    {[](CtrlClient* c) { return CtrlClient::emergencyStop(c); }, "emergencyStop"},
    {[](CtrlClient* c) { return CtrlClient::enable(c); }, "enable"},
    {[](CtrlClient* c) { return CtrlClient::enableTool(c); }, "enabletool"},
    {[](CtrlClient* c) { return CtrlClient::headDown(c); }, "headdown"},
    {[](CtrlClient* c) { return CtrlClient::headUp(c); }, "headup"},
    {[](CtrlClient* c) { return CtrlClient::loadTool(c, 4); }, "loadTool 4"},
    {[](CtrlClient* c) { return CtrlClient::lock(c); }, "lock"},
    {[](CtrlClient* c) { return CtrlClient::moveHome(c); }, "movehome"},
    {[](CtrlClient* c) { return CtrlClient::moveTo(c, 1, 2, 3, 0); }, "moveto 1.000 2.000 3.000 1000000.000"},
    {[](CtrlClient* c) { return CtrlClient::moveTo(c, 1, 2, 3, 250); }, "moveto 1.000 2.000 3.000 250.000"},
    {[](CtrlClient* c) { return CtrlClient::moveTo6D(c, kAxes, -1, false); },
     "moveto6d 1.000 2.000 3.000 0.100 0.200 0.300 1000000.000 "},
    {[](CtrlClient* c) { return CtrlClient::moveTo6D(c, kAxes, 50, true); },
     "moveto6d 1.000 2.000 3.000 0.100 0.200 0.300 50.000 DontWait"},
    {[](CtrlClient* c) { return CtrlClient::openJobFile(c, "part.cnc"); }, "openJobFile part.cnc"},
    {[](CtrlClient* c) { return CtrlClient::pauseJob(c); }, "pausejob"},
    {[](CtrlClient* c) { return CtrlClient::polyline(c, 2, kPoints, 0); },
     "polyline 2 1.000 2.000 3.000 4.250 5.000 6.000  0.000"},
    {[](CtrlClient* c) { return CtrlClient::polyline(c, 16385, kPoints, 0); }, ""},
    {[](CtrlClient* c) { return CtrlClient::polyline6D(c, 1, kPoints6, 9); },
     "polyline6D 1 1.000 2.000 3.000 4.000 5.000 6.000  9.000"},
    {[](CtrlClient* c) { return CtrlClient::reEnableDrives(c); }, "reEnableDrives"},
    {[](CtrlClient* c) { return CtrlClient::reset(c); }, "reset"},
    {[](CtrlClient* c) {
         // The number of scan values goes out ahead of the values themselves, each of which is
         // followed by a space.
         return CtrlClient::scanLine(c, {1, 2, 3}, {4, 5, 6}, 7, 2, kScan);
     },
     "scanline 1.000000,2.000000,3.000000, 4.000000,5.000000,6.000000, 7.000000, 2, 0.500000 1.500000 "},
    {[](CtrlClient* c) { return CtrlClient::selectTool(c, 2); }, "selecttool 2"},
    {[](CtrlClient* c) { return CtrlClient::setLogicVar(c, 5, 1); }, "setLogicVar 5,1"},
    {[](CtrlClient* c) { return CtrlClient::setLogicVars(c, 2, kOutputs, kValues); },
     "setLogicVars 2 1 1 2 0 "},
    {[](CtrlClient* c) { return CtrlClient::setNumericVar(c, 5, -7); }, "setNumericVar 5,-7"},
    {[](CtrlClient* c) { return CtrlClient::setNumericVars(c, 1, kOutputs, kValues); },
     "setNumericVars 1 1 1 "},
    {[](CtrlClient* c) { return CtrlClient::setNumericVars(c, 33, kOutputs, kValues); }, ""},
    {[](CtrlClient* c) { return CtrlClient::setRelativeSpeed(c, 0.5); }, "setrelativespeed 0.50000"},
    {[](CtrlClient* c) { return CtrlClient::setSharedWorkingAreaBorder(c, 1, 2, kPoints); },
     "setSharedWorkingAreaBorder 1 2 1.0 2.0 4.2 5.0 "},
    {[](CtrlClient* c) { return CtrlClient::setToolIntensity(c, 0.5, 2.0); }, "setToolIntensity 0.5 2"},
    {[](CtrlClient* c) { return CtrlClient::setToolIntensity(c, 75); }, "setToolIntensity 75"},
    {[](CtrlClient* c) { return CtrlClient::setToolOrientation(c, 90); }, "settoolorientation 90.000000"},
    {[](CtrlClient* c) { return CtrlClient::startJob(c); }, "startjob"},
    {[](CtrlClient* c) { return CtrlClient::stopJob(c, false); }, "stopJob"},
    {[](CtrlClient* c) { return CtrlClient::stopJob(c, true); }, "stopJob soft"},
    {[](CtrlClient* c) { return CtrlClient::unlock(c); }, "unlock"},
    {[](CtrlClient* c) { return CtrlClient::waitDigitalInput(c, 4, 1, 2.5); },
     "waitdigitalinput 4 1 2.500000"},
    {[](CtrlClient* c) { return CtrlClient::waitKey(c, 13, 10); }, "waitkey 13 10.000"},
    {[](CtrlClient* c) { return CtrlClient::checkDrivesEnabled(c, gInt); }, "checkDrivesEnabled"},
    {[](CtrlClient* c) { return CtrlClient::checkOutput(c, 7, gInt); }, "checkOutput 7"},
    {[](CtrlClient* c) { return CtrlClient::checkPolylineDone(c, 9, gInt); }, "checkPolylineDone 9"},
    {[](CtrlClient* c) { return CtrlClient::getCoordsysOrigin(c, 2, gPoint); }, "getCoordsysOrigin 2"},
    {[](CtrlClient* c) { return CtrlClient::getEmergency(c, gInt); }, "getemergency"},
    {[](CtrlClient* c) { return CtrlClient::getInstantSpeed(c, gDouble); }, "getInstantSpeed"},
    {[](CtrlClient* c) { return bool(CtrlClient::getJobLine(c, 3)); }, "getJobLine 3"},
    {[](CtrlClient* c) { return CtrlClient::getJobMaterialThickness(c, gDouble); },
     "getJobMaterialThickness"},
    {[](CtrlClient* c) { return CtrlClient::getJobMaterialType(c, gText); }, "getJobMaterialType"},
    {[](CtrlClient* c) { return CtrlClient::getJobNLines(c, nullptr); }, ""},
    {[](CtrlClient* c) { return CtrlClient::getJobNLines(c, &gInt); }, "getJobNLines"},
    {[](CtrlClient* c) { return CtrlClient::getJobName(c, gText); }, "getJobName"},
    {[](CtrlClient* c) { return CtrlClient::getJobProgress(c, gInt, gDouble, gDouble, gDouble, gDouble); },
     "getJobProgress"},
    {[](CtrlClient* c) { return CtrlClient::getLimits(c, gSix[0], gSix[1], gSix[2]); }, "getLimits"},
    {[](CtrlClient* c) { return CtrlClient::getLoadedTool(c, gInt); }, "getLoadedTool"},
    {[](CtrlClient* c) { return CtrlClient::getMaximumSpeed(c, gDouble); }, "getMaximumSpeed"},
    {[](CtrlClient* c) { return CtrlClient::getNRegisteredSharedWorkingAreas(c, gInt); },
     "getNRegisteredSharedWorkingAreas"},
    {[](CtrlClient* c) { return bool(CtrlClient::getNextSharedWorkingAreaPolyline(c, 1, true)); },
     "getNextSharedWorkingAreaPolyline 1 1"},
    {[](CtrlClient* c) { return CtrlClient::getPageOffset(c, gDouble, gDouble); }, "getPageOffset"},
    {[](CtrlClient* c) { return CtrlClient::getPosition(c, gDouble, gDouble, gDouble); }, "getposition"},
    {[](CtrlClient* c) { return CtrlClient::getPosition6D(c, gSix[0]); }, "getposition6d"},
    {[](CtrlClient* c) { return CtrlClient::getRelativeSpeed(c, gDouble); }, "getRelativeSpeed"},
    {[](CtrlClient* c) { return CtrlClient::getSelectedTool(c, gInt); }, "getSelectedTool"},
    {[](CtrlClient* c) { return CtrlClient::getSharedWorkingArea(c, 2, gPoint, gOther, gThird, gInt); },
     "getSharedWorkingArea 2"},
    {[](CtrlClient* c) { return CtrlClient::getStatus(c, &gStatus); }, "getStatus"},
    {[](CtrlClient* c) { return CtrlClient::getStatus(c, nullptr); }, ""},
    {[](CtrlClient* c) { return CtrlClient::getToolIntensity(c, gDouble, gDouble); }, "getToolIntensity"},
    {[](CtrlClient* c) { return CtrlClient::getToolOrientation(c, gDouble); }, "gettoolorientation"},
    {[](CtrlClient* c) { return CtrlClient::headStatus(c, gFlag); }, "headstatus"},
    {[](CtrlClient* c) { return CtrlClient::isExecutingJob(c, gInt); }, "isExecutingJob"},
    {[](CtrlClient* c) { return CtrlClient::isHoming(c, gInt); }, "isHoming"},
    {[](CtrlClient* c) {
         // A last argument of -1 is replaced by the value before it, so 4, -1 goes out as 4 4.
         return CtrlClient::locateSensor(c, {1, 2, 3}, 50, 4, -1, gPoint);
     },
     "locateSensor 1.000000,2.000000,3.000000 50.000000 4 4"},
    {[](CtrlClient* c) {
         // Only -1 has that meaning in this operation, so -2 is sent as it stands.
         // locateSensorAlongAxis in the next case behaves differently: its 3, -2 goes out as 3 3.
         return CtrlClient::locateSensor(c, {1, 2, 3}, 50, 4, -2, gPoint);
     },
     "locateSensor 1.000000,2.000000,3.000000 50.000000 4 -2"},
    {[](CtrlClient* c) { return CtrlClient::locateSensorAlongAxis(c, 'Z', -5, 20, 3, -2, true, gDouble); },
     "locateSensorAlongAxis Z -5.000000 20.000000 3 3 1"},
    {[](CtrlClient* c) { return CtrlClient::markPolylineDone(c, 8); }, "markPolylineDone 8"},
    {[](CtrlClient* c) {
         // The system's number is followed by a comma and a space, and the point's coordinates by
         // bare commas. setCoordsysOrigin uses the same form.
         return CtrlClient::moveCoordsysOrigin(c, 1, {1, 2, 3});
     },
     "moveCoordsysOrigin 1, 1.000000,2.000000,3.000000"},
    {[](CtrlClient* c) { return CtrlClient::readAlarms(c, 1, gInt, gText); }, "readAlarms 1"},
    {[](CtrlClient* c) { return CtrlClient::readAnalogInput(c, 2, gDouble); }, "readAnalogInput 2"},
    {[](CtrlClient* c) { return CtrlClient::readAnalogInputs(c, 2, kOutputs, gSix[0]); },
     "readanaloginputs 2 1 2 "},
    {[](CtrlClient* c) { return CtrlClient::readDigitalInput(c, 6, gInt); }, "readDigitalInput 6"},
    {[](CtrlClient* c) {
         // Must have room for the count passed, 3, since the client writes one value for each
         // input it was asked to read. The values are not looked at here, only the line.
         int values[3];
         return CtrlClient::readDigitalInputs(c, 3, kOutputs, values);
     },
     "readdigitalinputs 3 1 2 3 "},
    {[](CtrlClient* c) { return CtrlClient::readKeyboard(c, gInt); }, "readKeyboard"},
    {[](CtrlClient* c) { return CtrlClient::readLogicVar(c, 4, gInt); }, "readLogicVar 4"},
    {[](CtrlClient* c) {
         // One variable is requested, so one place is enough.
         int values[1];
         return CtrlClient::readLogicVars(c, 1, kOutputs, values);
     },
     "readLogicVars 1 1 "},
    {[](CtrlClient* c) { return CtrlClient::readNumericVar(c, 4, gInt); }, "readNumericVar 4"},
    {[](CtrlClient* c) {
         int values[2];
         return CtrlClient::readNumericVars(c, 2, kOutputs, values);
     },
     "readNumericVars 2 1 2 "},
    {[](CtrlClient* c) { return CtrlClient::readSpindleCurrent(c, gDouble); }, "readSpindleCurrent"},
    {[](CtrlClient* c) { return CtrlClient::requestJobShare(c, 1, 50, gDouble, gDouble, gDouble, gDouble); },
     "requestJobShare 1 50"},
    {[](CtrlClient* c) {
         // Both corners are passed as variables because the operation writes the granted area back
         // into them.
         point3d lower{1, 2, 0}, upper{3, 4, 0};
         // The arguments are not sent in their own order: the 2 that comes second here ends the
         // line, after both corners. Only X and Y of the corners are sent.
         return CtrlClient::requestSharedWorkingArea(c, 1, 2, 5, 6, lower, upper);
     },
     "requestSharedWorkingArea 1 5.000000 6.000000 1.000000 2.000000 3.000000 4.000000 2"},
    {[](CtrlClient* c) {
         return CtrlClient::setCoordsysOrigin(c, 3, {1, 2, 3});
     },
     "setCoordsysOrigin 3, 1.000000,2.000000,3.000000"},
    {[](CtrlClient* c) {
         // Two components go out as a bare 0 without decimals, the second of the first axis and
         // the first of the last axis. The others have six decimals, and the comparison holds the
         // client to both forms.
         return CtrlClient::setWorkpieceWP(c, {1, 2, 3}, {4, 5, 6}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
     },
     "setWorkpieceWP 1.000000,2.000000,3.000000, 4.000000,5.000000,6.000000, 1.000000,0,0.000000, "
     "0.000000,1.000000,0.000000, 0,0.000000,1.000000"},
    {[](CtrlClient* c) { return CtrlClient::waitingSharedWorkingAreas(c, gInt); },
     "waitingSharedWorkingAreas"},
};

// Runs the whole table over one connection, so the lines pile up and each case is judged by what
// it added.
TEST_F(CtrlClientPeer, EveryOperationSendsItsLine) {
    ClientPtr client = connect({});
    // Without a connection the cases that expect silence would pass for the wrong reason.
    ASSERT_TRUE(CtrlClient::isConnected(client.get()));
    for (const LineCase& c : kLineCases) {
        // Taken before the call, because the peer's list still holds the lines of all earlier
        // cases.
        size_t before = lines().size();
        // The result is ignored: this test looks at what was sent, and the replies are tested
        // further down.
        c.operation(client.get());
        std::vector<std::string> sent = lines();
        if (*c.line) {
            // Exactly one new line is allowed, so an operation that sends twice fails as well. The
            // ASSERT also ensures that back() below is this case's line and not the one before.
            ASSERT_EQ(sent.size(), before + 1) << c.line;
            // The doubled backslashes stand for four visible characters, since the peer lists line
            // ends in escaped form.
            EXPECT_EQ(sent.back(), std::string(c.line) + "\\r\\n");
        } else {
            // The message is built only when the check fails, which means a line was added and
            // back() has something to return.
            EXPECT_EQ(sent.size(), before) << sent.back();
        }
    }
}

// One reply, the call that reads it, and all the call produced joined into one string, so results
// of different types are compared in the same way.
struct ParseCase {
    const char* reply;  // as the fake sends it, CR LF added
    std::function<std::string(CtrlClient*)> read;
    const char* expected;  // the operation's result, then what it read
};

// The result and the values read into the shared places; a call, so the operation runs first.
std::string withInt(bool result) {
    // The result and the number join without a space: success with 1 gives true1, and a failed
    // alarm read that stored -1 gives false-1.
    return ok(result) + std::to_string(gInt);
}
// Adds the shared text after a space, so an alarm 4 with text Door gives true4 Door.
std::string withText(bool result) {
    return ok(result) + std::to_string(gInt) + " " + gText;
}

// The replies cover more than plain success. isHoming gives 1 for HomingNow, 2 for MustHome, 0 for
// Done, and fails on a word it does not know. getEmergency succeeds on an ERROR reply that says
// Emergency, since that is its answer. readAlarms gives -1 both when no alarm is set and when it
// fails, so only its result tells them apart, and it keeps only the first word of an alarm's text.
const ParseCase kParseCases[] = {
    {"OK: Status (running=1 homming=0 must_home=1 emergency=0 enabled=1 paused=0 sel_tool=3 tool_enabled=1 "
     "head_down=0 simulation=1 job_status=2 alarm=0 last_done=7 job_changed=1 edit_mode=1)",
     [](CtrlClient* c) {
         RemoteStatus s;
         // The reply has no such field, so this 5 shows whether the client clears it; the final 0
         // of the expected digits says it does.
         s.spindle_enabled = 5;
         bool result = CtrlClient::getStatus(c, &s);
         // Eight fields are printed as single digits in this order. The reply's 1, 1, 3, 1, 2, 7
         // and 1, followed by the cleared field, make 11312710.
         return ok(result) + " " + std::to_string(s.running) + std::to_string(s.must_home) +
                std::to_string(s.sel_tool) + std::to_string(s.simulation) + std::to_string(s.job_status) +
                std::to_string(s.last_done) + std::to_string(s.edit_mode) + std::to_string(s.spindle_enabled);
     },
     "true 11312710"},
    {"OK: Status (running=1 homming=0 must_home=1)",
     [](CtrlClient* c) {
         RemoteStatus s;
         // The reply breaks off after three fields, and a partly read status counts as a failure.
         return ok(CtrlClient::getStatus(c, &s));
     },
     "false"},
    {"OK: HomingNow", [](CtrlClient* c) { return withInt(CtrlClient::isHoming(c, gInt)); }, "true1"},
    {"OK: MustHome", [](CtrlClient* c) { return withInt(CtrlClient::isHoming(c, gInt)); }, "true2"},
    {"OK: Done", [](CtrlClient* c) { return withInt(CtrlClient::isHoming(c, gInt)); }, "true0"},
    {"OK: Maybe", [](CtrlClient* c) { return ok(CtrlClient::isHoming(c, gInt)); }, "false"},
    {"ERROR: Emergency", [](CtrlClient* c) { return withInt(CtrlClient::getEmergency(c, gInt)); }, "true1"},
    {"OK: Ready", [](CtrlClient* c) { return withInt(CtrlClient::getEmergency(c, gInt)); }, "true0"},
    {"OK: No alarms set.", [](CtrlClient* c) { return withInt(CtrlClient::readAlarms(c, 0, gInt, gText)); },
     "true-1"},
    {"OK: Alarm 4 active: Door open at the back",
     [](CtrlClient* c) { return withText(CtrlClient::readAlarms(c, 0, gInt, gText)); }, "true4 Door"},
    {"ERROR: Not logged in", [](CtrlClient* c) { return withInt(CtrlClient::readAlarms(c, 0, gInt, gText)); },
     "false-1"},
    {"OK: Polyline 4/2 T3 S150.0 N3  X1.000 Y2.000 Z3.000  X4.000 Y5.000 Z6.000  D1",
     [](CtrlClient* c) {
         auto line = CtrlClient::getJobLine(c, 4);
         // The size printed after N is that of the point list, which follows the N3 announced in
         // the reply and not the two points it really carries.
         std::string text = std::to_string(line->id) + "/" + std::to_string(line->part_id) + " T" +
                            std::to_string(line->tool) + " N" + std::to_string(line->points.size()) + " D" +
                            std::to_string(line->done);
         for (const point3d& p : line->points) {
             // Coordinates are cut to whole numbers, so each point shows as three digits: 123,
             // 456, and 000 for the announced point that never came. The mark D1 is still read
             // after the short list.
             text += " " + std::to_string(int(p.x)) + std::to_string(int(p.y)) + std::to_string(int(p.z));
         }
         return text;
     },
     "4/2 T3 N3 D1 123 456 000"},
    {"OK: Polyline 4/2 T3 S150.0 N1  X1.000 Y2.000 Z3.000  D1",
     [](CtrlClient* c) {
         // Here N1 matches the single point given. The reply has the same form as a job line, and
         // only its last field is checked.
         return std::to_string(CtrlClient::getNextSharedWorkingAreaPolyline(c, 1, false)->done);
     },
     "1"},
    {"OK: Position X=1.5 Y=2 Z=3 C=4",
     [](CtrlClient* c) {
         // Start at zero so that an unread coordinate lowers the sum.
         double x = 0, y = 0, z = 0;
         bool result = CtrlClient::getPosition(c, x, y, z);
         // 1.5 + 2 + 3 gives 6.5. The reply's fourth value, C=4, must not end up in the sum, which
         // would then be 10.5.
         return ok(result) + std::to_string(x + y + z);
     },
     "true6.500000"},
    {"OK: Inputs = [1 0 1]",
     [](CtrlClient* c) {
         // One place more than the three inputs asked for, all zero at first, so the ones in 101
         // can only come from the reply.
         int values[4] = {};
         bool result = CtrlClient::readDigitalInputs(c, 3, kOutputs, values);
         return ok(result) + std::to_string(values[0]) + std::to_string(values[1]) +
                std::to_string(values[2]);
     },
     "true101"},
    {"OK: Inputs = [1 0]",
     [](CtrlClient* c) {
         int values[3] = {};
         // Three inputs are asked for and the reply holds two, so the read must fail and not pass
         // off a missing value as 0.
         return ok(CtrlClient::readDigitalInputs(c, 3, kOutputs, values));
     },
     "false"},
    {"OK: Job = 'front panel.cnc'",
     [](CtrlClient* c) {
         // getJobName reads no number, but withText prints the shared one, which would otherwise
         // still hold a value from an earlier case.
         gInt = 0;
         // The name is taken up to the closing quote, so its space survives, unlike in the alarm
         // text.
         return withText(CtrlClient::getJobName(c, gText));
     },
     "true0 front panel.cnc"},
    {"OK: 2 waiting", [](CtrlClient* c) { return withInt(CtrlClient::waitingSharedWorkingAreas(c, gInt)); },
     "true2"},
    {"OK: 10 20 to 30 40",
     [](CtrlClient* c) {
         // The corners start as the requested area and are replaced by the granted one. The sum 10
         // + 20 + 30 + 40 gives 100, while corners left alone would give 10.
         point3d lower{1, 2, 0}, upper{3, 4, 0};
         bool result = CtrlClient::requestSharedWorkingArea(c, 1, 2, 5, 6, lower, upper);
         return ok(result) + std::to_string(int(lower.x + lower.y + upper.x + upper.y));
     },
     "true100"},
    {"OK: Head Down",
     [](CtrlClient* c) {
         // Starts false, so the second true in the expected text comes from the reply and not from
         // the preset.
         bool down = false;
         bool result = CtrlClient::headStatus(c, down);
         // The first word is the operation's result, the second the head's state.
         return ok(result) + ok(down);
     },
     "truetrue"},
};

// Goes through the replies one by one, and a mismatch names the reply that caused it without
// stopping the rest.
TEST_F(CtrlClientPeer, EachReplyIsReadByItsPattern) {
    for (const ParseCase& c : kParseCases) {
        // Each case gets its own client and a peer scripted with just this reply, so nothing left
        // unread by one case can reach the next. The line end is again written in escaped form, as
        // the script expects it.
        ClientPtr client = connect({std::string("answer ") + c.reply + "\\r\\n"});
        EXPECT_EQ(c.read(client.get()), c.expected) << c.reply;
    }
}

}  // namespace
