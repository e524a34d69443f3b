// The command client against our own server on loopback, the recording controller behind it: what
// each operation makes the controller do, what it reads back, and a long job line's round trip.
#include "tests/remote/ctrl_client_peer.h"
#include "tests/remote/remote_job_fixture.h"
#include "tests/support/remote/recording_gui_port.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using ctrltest::ClientPtr;
using ctrltest::ok;

// Runs the command client against a real server over loopback and checks both ends: the reply the
// client decodes and the calls the controller records. A test first sets fields on controller_, or
// installs a job, and then calls client(), which connects and logs in on first use and hands back
// the same connection afterwards. The base fixture supplies the server, the controller and the job
// helpers. The members added here are destroyed before that base, so the client goes while the
// server still exists.
class CtrlClientLoopback : public ctrltest::RemoteJobTest {
  protected:
    // The hook answers true whatever flag it is given, so work framed through this port is not
    // turned down by the GUI side.
    CtrlClientLoopback() {
        port_.setWorkHook([](bool) { return true; });
    }

    // Connects on the first call and reuses that connection later, so the port is read from the
    // server at that moment. The checks are EXPECT because ASSERT returns without a value and
    // would not compile in a function that returns a pointer. A failed login therefore still
    // returns the client, and the calling test goes on to report its own failures.
    CtrlClient* client() {
        if (!client_) {
            client_.reset(CtrlClient::connect("127.0.0.1", server().boundPort(), {5000, 20000}));
            EXPECT_TRUE(CtrlClient::isConnected(client_.get()));
            EXPECT_TRUE(CtrlClient::login(client_.get(), "user1", "secret1"));
        }
        return client_.get();
    }

    testsupport::RecordingGuiPort port_;  // the GUI side the motion commands frame their moves with
    // Declared after port_, so it is destroyed before it: members go in reverse order of
    // declaration.
    ClientPtr client_;
};

// One row of the table: an operation to run on the logged-in client, the text it must produce and
// the lines the controller must record meanwhile.
struct LoopCase {
    std::function<std::string(CtrlClient*)> operation;  // its result and what it read
    const char* expected;
    // An empty list is a check too: the sizes must match, so the controller must then have
    // recorded nothing.
    std::vector<std::string> trace;  // the beginning of each line the controller records
};

// Whether each line of the trace begins with its expected beginning.
bool ctrlClientTraceMatches(const std::vector<std::string>& trace,
                            const std::vector<std::string>& beginnings) {
    // Extra or missing lines fail here, which also keeps beginnings[i] in range below. Two empty
    // lists match.
    if (trace.size() != beginnings.size()) {
        return false;
    }
    for (size_t i = 0; i < trace.size(); ++i) {
        // Compares no more than the expected length, so "setSpindleSpeed" accepts whatever speed
        // follows it. A recorded line shorter than its expected beginning compares unequal.
        if (trace[i].compare(0, beginnings[i].size(), beginnings[i]) != 0) {
            return false;
        }
    }
    return true;
}

// Output slot shared by the rows that read one integer. It keeps its value from row to row until a
// call writes it again.
int gValue = 0;
// The client call is written as the argument, so it has finished and filled gValue before this
// body reads it. A successful getSelectedTool that reads 2 gives "true 2".
std::string withValue(bool result) {
    return ok(result) + " " + std::to_string(gValue);
}

// The rows run in order on one connection and one controller, and many read what an earlier row
// left behind: the selected tool 2, variable 7 at -40, the origin of 55, output 20, the machine
// position. Moving, removing or inserting a row can change what later rows must expect.
TEST_F(CtrlClientLoopback, EachOperationReachesTheControllerAndReadsItsReply) {
    // A start position that differs from the first row's target 4 5 6, so the later position row
    // shows that the move took effect.
    controller_.setMachinePosition({1, 2, 3, 0, 0, 0, 0, 0, 0});
    controller_.mustHome = false;  // homed, so moves are allowed
    const LoopCase cases[] = {
        {[](CtrlClient* c) { return ok(CtrlClient::moveTo(c, 4, 5, 6, 250)); }, "true", {"moveTo 4 5 6 250"}},
        {[](CtrlClient* c) { return ok(CtrlClient::selectTool(c, 2)); }, "true", {"selectTool 2"}},
        {[](CtrlClient* c) { return withValue(CtrlClient::getSelectedTool(c, gValue)); }, "true 2", {}},
        {[](CtrlClient* c) { return ok(CtrlClient::headUp(c)); }, "true", {"headUp"}},
        {[](CtrlClient* c) { return ok(CtrlClient::headDown(c)); }, "true", {"headDown"}},
        {[](CtrlClient* c) { return ok(CtrlClient::setNumericVar(c, 7, -40)); }, "true", {}},
        {[](CtrlClient* c) { return withValue(CtrlClient::readNumericVar(c, 7, gValue)); }, "true -40", {}},
        {[](CtrlClient* c) { return ok(CtrlClient::setLogicVar(c, 2, 1)); }, "true", {}},
        {[](CtrlClient* c) { return withValue(CtrlClient::readLogicVar(c, 2, gValue)); }, "true 1", {}},
        {[](CtrlClient* c) {
             const int variables[2] = {3, 4}, values[2] = {1, 1};
             // Starts at zero, so the two ones in the expected text have to come from the reply.
             int read[2] = {};
             bool written = CtrlClient::setLogicVars(c, 2, variables, values);
             bool result = CtrlClient::readLogicVars(c, 2, variables, read);
             return ok(written) + ok(result) + std::to_string(read[0]) + std::to_string(read[1]);
         },
         "truetrue11",
         {}},
        {[](CtrlClient* c) {
             double x = 0, y = 0, z = 0;
             // The result is stored in its own statement because the operands of + may be
             // evaluated in any order; within one expression x could be read before the call had
             // filled it.
             bool result = CtrlClient::getPosition(c, x, y, z);
             // The digits are joined without separators, so the first row's move to 4, 5, 6 reads
             // as "456".
             return ok(result) + " " + std::to_string(int(x)) + std::to_string(int(y)) +
                    std::to_string(int(z));
         },
         "true 456",
         {}},
        {[](CtrlClient* c) { return withValue(CtrlClient::isHoming(c, gValue)); }, "true 0", {}},
        {[](CtrlClient* c) { return withValue(CtrlClient::getEmergency(c, gValue)); }, "true 0", {}},
        {[](CtrlClient* c) {
             return ok(CtrlClient::setCoordsysOrigin(c, 55, {1, 2, 3}));
         },
         "true",
         {}},
        {[](CtrlClient* c) {
             point3d origin;
             bool result = CtrlClient::getCoordsysOrigin(c, 55, origin);
             // The three coordinates set by the row above are added, 1 + 2 + 3, and to_string
             // prints six decimals: "6.000000".
             return ok(result) + " " + std::to_string(origin.x + origin.y + origin.z);
         },
         "true 6.000000",
         {}},
        {[](CtrlClient* c) { return ok(CtrlClient::setToolOrientation(c, 90)); },
         "true",
         {"positionCAxis 1.5708"}},
        {[](CtrlClient* c) {
             // The row above sends 90 and expects 1.5708 in the trace, which is 90 degrees in
             // radians. The angle read back here is still expected to be 0.
             double angle = 0;
             bool result = CtrlClient::getToolOrientation(c, angle);
             return ok(result) + " " + std::to_string(angle);
         },
         "true 0.000000",
         {}},
        {[](CtrlClient* c) {
             // This move ends at 7, 8, 9, and the arc in the next row depends on it.
             const double axes[6] = {7, 8, 9, 0, 0, 0};
             return ok(CtrlClient::moveTo6D(c, axes, 100, false));
         },
         "true",
         {"moveToPoint 7 8 9 0 0 0 100"}},
        {[](CtrlClient* c) {
             // The expected line begins with 7,8,9, where the previous row left the machine, and
             // stops there, so the points along the arc are not compared.
             return ok(CtrlClient::arcTo(c, {9, 8, 9}, {8, 8, 9}, 1, 100));
         },
         "true",
         {"movePath 100 10000 0 7,8,9 "}},
        {[](CtrlClient* c) { return ok(CtrlClient::setRelativeSpeed(c, 0.5)); }, "true", {}},
        {[](CtrlClient* c) {
             // Reads back the 0.5 set by the row above.
             double speed = 0;
             bool result = CtrlClient::getRelativeSpeed(c, speed);
             return ok(result) + " " + std::to_string(speed);
         },
         "true 0.500000",
         {}},
        {[](CtrlClient* c) {
             double speed = 0;
             bool result = CtrlClient::getMaximumSpeed(c, speed);
             return ok(result) + " " + std::to_string(speed);
         },
         "true 0.000000",
         {}},
        {[](CtrlClient* c) { return ok(CtrlClient::enableTool(c)); }, "true", {"enableTool 0"}},
        {[](CtrlClient* c) { return ok(CtrlClient::disableTool(c)); }, "true", {"disableTool 0"}},
        {[](CtrlClient* c) { return withValue(CtrlClient::getLoadedTool(c, gValue)); }, "true 0", {}},
        {[](CtrlClient* c) { return withValue(CtrlClient::readKeyboard(c, gValue)); }, "true 0", {}},
        {[](CtrlClient* c) { return withValue(CtrlClient::checkDrivesEnabled(c, gValue)); }, "true 1", {}},
        {[](CtrlClient* c) { return ok(CtrlClient::digitalOutput(c, 20, 1)); }, "true", {}},
        {[](CtrlClient* c) { return withValue(CtrlClient::checkOutput(c, 20, gValue)); }, "true 1", {}},
        {[](CtrlClient* c) { return withValue(CtrlClient::readDigitalInput(c, 20, gValue)); }, "true 0", {}},
        {[](CtrlClient* c) { return withValue(CtrlClient::getNRegisteredSharedWorkingAreas(c, gValue)); },
         "true 0",
         {}},
        {[](CtrlClient* c) { return withValue(CtrlClient::waitingSharedWorkingAreas(c, gValue)); },
         "true 0",
         {}},
        {[](CtrlClient* c) {
             // Registers the area that the next row reads, and must stay below the row that
             // expects a count of 0 registered areas. The corners are printed after the call and
             // are expected back as requested.
             point3d lower{0, 0, 0}, upper{100, 100, 0};
             bool result = CtrlClient::requestSharedWorkingArea(c, 1, 1, 50, 50, lower, upper);
             return ok(result) + " " + std::to_string(lower.x) + " " + std::to_string(upper.x);
         },
         "true 0.000000 100.000000",
         {}},
        {[](CtrlClient* c) {
             // Finds the area registered by the row above: its upper y of 100 and tool 1.
             point3d point, lower, upper;
             bool result = CtrlClient::getSharedWorkingArea(c, 1, point, lower, upper, gValue);
             return ok(result) + " " + std::to_string(upper.y) + " tool " + std::to_string(gValue);
         },
         "true 100.000000 tool 1",
         {}},
        {[](CtrlClient* c) {
             // Starts at 0 while -1 is expected, so the -1 has to come from the reply.
             int alarm = 0;
             char text[81] = "";
             bool result = CtrlClient::readAlarms(c, 0, alarm, text);
             return ok(result) + " " + std::to_string(alarm);
         },
         "true -1",
         {}},
        {[](CtrlClient* c) {
             // Starts at -1 so that the expected 0 cannot be a variable left untouched. Several
             // later rows do the same.
             double speed = -1;
             bool result = CtrlClient::getInstantSpeed(c, speed);
             return ok(result) + " " + std::to_string(speed);
         },
         "true 0.000000",
         {}},
        {[](CtrlClient* c) {
             double intensity = 0, aux = 0;
             bool result = CtrlClient::getToolIntensity(c, intensity, aux);
             return ok(result) + " " + std::to_string(intensity);
         },
         "true 0.000000",
         {}},
        {[](CtrlClient* c) { return ok(CtrlClient::delay(c, 0)); }, "true", {"delay 0"}},
        {[](CtrlClient* c) {
             return ok(CtrlClient::moveCoordsysOrigin(c, 55, {1, 1, 1}));
         },
         "true",
         {}},
        // The workpiece belongs to a job.
        {[](CtrlClient* c) {
             return ok(CtrlClient::setWorkpieceWP(c, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
         },
         "false",
         {}},
        {[](CtrlClient* c) { return ok(CtrlClient::lock(c)); }, "true", {}},
        {[](CtrlClient* c) { return ok(CtrlClient::unlock(c)); }, "true", {}},
        {[](CtrlClient* c) {
             // The recorded path starts at the polyline's own first point, not at the current
             // position as in the arc row.
             const point3d points[2] = {{10, 10, 0}, {20, 10, 0}};
             return ok(CtrlClient::polyline(c, 2, points, 300));
         },
         "true",
         {"movePath 300 10000 0 10,10,0 20,10,0"}},
        {[](CtrlClient* c) {
             // Unlike the plain polyline, the recorded 6D path starts with the current position:
             // 20,10,0 is where the row above ended, followed by the two points given here.
             const double points[2][6] = {{1, 1, 0, 0, 0, 0}, {2, 1, 0, 0, 0, 0}};
             return ok(CtrlClient::polyline6D(c, 2, points, 300));
         },
         "true",
         {"movePath6D 1 20,10,0,0,0,0 1,1,0,0,0,0 2,1,0,0,0,0"}},
        {[](CtrlClient* c) { return ok(CtrlClient::loadTool(c, 3)); }, "false", {}},  // no tool warehouse
        {[](CtrlClient* c) { return ok(CtrlClient::setToolIntensity(c, 50)); },
         "true",
         {"setToolIntensity 0.5"}},
        {[](CtrlClient* c) {
             const int outputs[2] = {20, 21}, values[2] = {1, 0};
             return ok(CtrlClient::digitalOutputs(c, 2, outputs, values));
         },
         "true",
         {}},
        {[](CtrlClient* c) {
             // Output 20 was set to 1 by the row above, yet input 20 must read 0: the same number
             // names separate inputs and outputs.
             const int inputs[2] = {20, 21};
             int values[2] = {-1, -1};
             bool result = CtrlClient::readDigitalInputs(c, 2, inputs, values);
             return ok(result) + std::to_string(values[0]) + std::to_string(values[1]);
         },
         "true00",
         {}},
        {[](CtrlClient* c) {
             const int variables[2] = {5, 6}, values[2] = {11, -12};
             int read[2] = {};
             bool written = CtrlClient::setNumericVars(c, 2, variables, values);
             bool result = CtrlClient::readNumericVars(c, 2, variables, read);
             // The minus sign belongs to the second value: 11 and -12 are joined as "11-12".
             return ok(written) + ok(result) + std::to_string(read[0]) + std::to_string(read[1]);
         },
         "truetrue11-12",
         {}},
        {[](CtrlClient* c) {
             double value = -1;
             bool result = CtrlClient::readAnalogInput(c, 1, value);
             return ok(result) + " " + std::to_string(value);
         },
         "true 0.000000",
         {}},
        {[](CtrlClient* c) {
             const int inputs[2] = {1, 2};
             double values[2] = {-1, -1};
             bool result = CtrlClient::readAnalogInputs(c, 2, inputs, values);
             return ok(result) + " " + std::to_string(values[0]);
         },
         "true 0.000000",
         {}},
        {[](CtrlClient* c) {
             double value = -1;
             bool result = CtrlClient::readSpindleCurrent(c, value);
             return ok(result) + " " + std::to_string(value);
         },
         "true 11.000000",
         {}},
        {[](CtrlClient* c) {
             double minimum[6], maximum[6], home[6];
             bool result = CtrlClient::getLimits(c, minimum, maximum, home);
             return ok(result) + " " + std::to_string(maximum[0]);
         },
         "true 0.000000",
         {}},
        {[](CtrlClient* c) {
             // The 2 is the x of the last point of the polyline6D row, so no row in between may
             // move the machine.
             double axes[6] = {};
             bool result = CtrlClient::getPosition6D(c, axes);
             return ok(result) + " " + std::to_string(axes[0]);
         },
         "true 2.000000",
         {}},
        {[](CtrlClient* c) {
             // The height found equals the commanded target, -5, and the trace shows the search as
             // a single drive move to that point.
             point3d found;
             bool result = CtrlClient::locateSensor(c, {1, 1, -5}, 10, 3, -1, found);
             return ok(result) + " " + std::to_string(found.z);
         },
         "true -5.000000",
         {"driveMoveTo 1 1 -5 10 3 3"}},
        {[](CtrlClient* c) {
             // Expected to be refused: the result is false, found keeps its initial 0 and the
             // controller records nothing.
             double found = 0;
             bool result = CtrlClient::locateSensorAlongAxis(c, 'Z', -5, 10, 3, -1, false, found);
             return ok(result) + " " + std::to_string(found);
         },
         "false 0.000000",
         {}},
        {[](CtrlClient* c) { return ok(CtrlClient::waitDigitalInput(c, 20, 0, 1)); },
         "true",
         {"waitDigitalInput 20 0 1"}},
        {[](CtrlClient* c) { return ok(CtrlClient::moveHome(c)); }, "true", {"homeAll"}},
        {[](CtrlClient* c) { return ok(CtrlClient::reset(c)); },
         "true",
         {"delay 20", "setToolIntensity", "setSpindleSpeed"}},
        {[](CtrlClient* c) { return ok(CtrlClient::enable(c)); }, "true", {}},
        {[](CtrlClient* c) { return ok(CtrlClient::disable(c)); }, "true", {}},
        {[](CtrlClient* c) { return ok(CtrlClient::reEnableDrives(c)); }, "false", {}},  // no bus drives
        {[](CtrlClient* c) {
             // Starts at true so that the expected false has to come from the reply. ok() is used
             // here just to print the flag as text.
             bool down = true;
             bool result = CtrlClient::headStatus(c, down);
             return ok(result) + ok(down);
         },
         "truefalse",
         {}},
        {[](CtrlClient* c) { return ok(CtrlClient::waitKey(c, 13, 0.01)); }, "true", {}},
        {[](CtrlClient* c) {
             const point3d border[3] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}};
             return ok(CtrlClient::setSharedWorkingAreaBorder(c, 0, 3, border));
         },
         "true",
         {}},
        {[](CtrlClient* c) {  // no job
             char type[257] = "";
             return ok(CtrlClient::getJobMaterialType(c, type));
         },
         "false",
         {}},
        {[](CtrlClient* c) {
             double x = -1, y = -1;
             bool result = CtrlClient::getPageOffset(c, x, y);
             return ok(result) + " " + std::to_string(x);
         },
         "true 0.000000",
         {}},
        // A hard stop is an emergency stop: the last rows.
        {[](CtrlClient* c) { return ok(CtrlClient::stopJob(c, false)); }, "true", {}},
        {[](CtrlClient* c) { return ok(CtrlClient::emergencyStop(c)); }, "true", {}},
    };
    // The checks are EXPECT, so the remaining rows still run after a failure. Look at the first
    // failing row first, since later ones may fail merely because they read its state.
    for (const LoopCase& c : cases) {
        // Cleared before the operation, so the trace holds this row's lines alone. On the first
        // row the client also connects after this point.
        controller_.clearTrace();
        EXPECT_EQ(c.operation(client()), c.expected) << c.expected << " " << client()->buffer;
        // Read as soon as the operation returns, so the controller must have recorded its calls by
        // the time the client has its reply.
        EXPECT_TRUE(ctrlClientTraceMatches(controller_.trace(), c.trace))
            << c.expected << " " << ::testing::PrintToString(controller_.trace());
    }
}

// State is written straight into the controller, then read back through one status request. Tool 3
// and alarm 4 differ so that swapped fields would show.
TEST_F(CtrlClientLoopback, TheStatusLineIsReadWhole) {
    controller_.beginWork(controller_.running);
    controller_.paused = true;
    controller_.currentTool = 3;
    controller_.alarmIndex = 4;
    controller_.spindleRunning = true;
    // Must follow the assignments above, or the published view would lack them.
    controller_.publishView();  // as a running job's thread does, since the server then reads no field
    RemoteStatus status;
    ASSERT_TRUE(CtrlClient::getStatus(client(), &status));
    EXPECT_EQ(status.running, 1);
    EXPECT_EQ(status.paused, 1);
    EXPECT_EQ(status.sel_tool, 3);
    EXPECT_EQ(status.alarm, 4);
    EXPECT_EQ(status.job_status, -1);  // no job
    EXPECT_EQ(status.spindle_enabled, 1);
}

// Sends one line of 5000 points, with x running from 0 to 1249.75, so a lost, repeated or
// reordered point shows up as a wrong size or a wrong x.
TEST_F(CtrlClientLoopback, ALongJobLineRoundTrips) {
    std::vector<point3d> points;
    for (int i = 0; i < 5000; ++i) {
        // Point 100, for example, is x 25, y about 84.147 (100 times the sine of 1) and z -0.5.
        points.push_back({i * 0.25, std::sin(i * 0.01) * 100, -0.5});
    }
    Polyline* polyline = line(points, 2);
    polyline->nofilter = true;  // every point goes out as it is
    installJob({polyline});
    int count = 0;
    ASSERT_TRUE(CtrlClient::getJobNLines(client(), &count));
    EXPECT_EQ(count, 1);
    std::unique_ptr<RemotePolyline> got = CtrlClient::getJobLine(client(), 0);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->tool, 2);
    // ASSERT, because the loop below indexes the received points by the sent count.
    ASSERT_EQ(got->points.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        // The tolerance leaves room for rounding on the way, as the sine values have no short
        // decimal form.
        EXPECT_NEAR(got->points[i].x, points[i].x, 0.001) << i;
        EXPECT_NEAR(got->points[i].y, points[i].y, 0.001) << i;
        EXPECT_NEAR(got->points[i].z, points[i].z, 0.001) << i;
    }
    // The long reply must also leave the connection up.
    EXPECT_TRUE(CtrlClient::isConnected(client()));
}

// A head's walk through the master's job: an area, a 30 % share of four lines of 50 mm along X at
// x 100, 300, 500 and 700 (y 100) on a 0..1000 table, the shared lines and their done marks.
TEST_F(CtrlClientLoopback, AHeadWalksItsShareOfTheMastersJob) {
    // The table limits are set before any area or share is requested.
    prefs_->limit_min = {0, 0, 0};
    prefs_->limit_max = {1000, 1000, 0};
    std::vector<Polyline*> lines;
    for (int i = 0; i < 4; ++i) {
        // For i = 2 this is the line from x 500 to 550. The index in this list is also the id the
        // client sees later.
        lines.push_back(line({{100 + 200.0 * i, 100, 0}, {150 + 200.0 * i, 100, 0}}));
        // Cut times 1, 2, 3 and 4 add up to 10, so the first two lines make up 3, or 30 % of the
        // total, and the last two the remaining 70 %.
        lines.back()->cut_time = i + 1;
    }
    const std::shared_ptr<Job> job = installJob(lines);
    job->state = kJobExecuting;
    job->executing = true;
    job->id = 42;
    std::strcpy(job->name, "panel.xml");
    controller_.beginWork(controller_.running);
    controller_.simulation = false;

    CtrlClient* c = client();
    point3d lower{0, 0, 0}, upper{1000, 1000, 0};
    // Registers area 0, which the share request and the polyline requests below name. ASSERT,
    // since they have nothing to work on without it.
    ASSERT_TRUE(CtrlClient::requestSharedWorkingArea(c, 0, 1, 0, 0, lower, upper));
    double startX = 0, startY = 0, endX = 0, endY = 0;
    ASSERT_TRUE(CtrlClient::requestJobShare(c, 0, 30, startX, startY, endX, endY));
    // The expected corners enclose the last two lines with 100 to spare on each side: x from 500 -
    // 100 = 400 to 750 + 100 = 850, y from 100 - 100 = 0 to 100 + 100 = 200. Comparing vectors
    // prints the four numbers together on a failure.
    EXPECT_EQ(std::vector<double>({startX, startY, endX, endY}), std::vector<double>({400, 0, 850, 200}));
    int value = 0;
    EXPECT_TRUE(CtrlClient::getNRegisteredSharedWorkingAreas(c, value));
    EXPECT_EQ(value, 1);
    std::unique_ptr<RemotePolyline> next = CtrlClient::getNextSharedWorkingAreaPolyline(c, 0, true);
    ASSERT_TRUE(next);
    // The first line handed out is the third of the job, the first one inside the share. Its end
    // at x 550 is checked below.
    EXPECT_EQ(next->id, 2);
    ASSERT_EQ(next->points.size(), 2u);
    EXPECT_EQ(next->points[1].x, 550);
    // The mark travels by line id, and the check that follows reads it back as 1.
    EXPECT_TRUE(CtrlClient::markPolylineDone(c, 2));
    EXPECT_TRUE(CtrlClient::checkPolylineDone(c, 2, value));
    EXPECT_EQ(value, 1);
    next = CtrlClient::getNextSharedWorkingAreaPolyline(c, 0, true);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->id, 3);
    EXPECT_FALSE(CtrlClient::getNextSharedWorkingAreaPolyline(c, 0, false));
    EXPECT_STREQ(CtrlClient::errorText(c), "No poly\r\n");

    EXPECT_TRUE(CtrlClient::getJobNLines(c, &value));
    // Counts the whole job, not the two lines of the share.
    EXPECT_EQ(value, 4);
    char name[257] = "";
    EXPECT_TRUE(CtrlClient::getJobName(c, name));
    EXPECT_STREQ(name, "panel.xml");
    EXPECT_TRUE(CtrlClient::isExecutingJob(c, value));
    // The value read is the id of the running job, 42, rather than a plain 1.
    EXPECT_EQ(value, 42);
    EXPECT_TRUE(CtrlClient::pauseJob(c));
    // Checked on the controller itself, so the pause must have taken effect by the time the client
    // has its reply. The same holds for continuing.
    EXPECT_TRUE(controller_.paused);
    EXPECT_TRUE(CtrlClient::continueJob(c));
    EXPECT_FALSE(controller_.paused);
}

}  // namespace
