// The motion commands over a loopback client against the recording controller: what each line makes
// the controller do (its trace), inside the running mark and the GUI's work hook; the arcs against a
// table worked out in python (arc_sweeps.py); the argument errors, which move nothing; the speed
// override.
#include "geometry/angles.h"
#include "remote/remote_motion.h"
#include "tests/remote/remote_job_fixture.h"
#include "tests/support/remote/recording_gui_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Sends each motion command as a text line with ask() and checks the reply along with what it left
// behind: the controller's trace, the work hook's log and the g_remote_motion flag. All three
// outlast a command, so standAtStart resets them before each table row and sets the position that
// omitted coordinates are checked against. The mustHome flag is cleared apart from that, as a
// controller that has it set refuses moves. The arc cases also call remoteArcSweep directly, then
// send the same arc as a command and read its points back out of the trace text.
class RemoteMotionCmd : public ctrltest::RemoteJobTest {
  protected:
    RemoteMotionCmd() {
        // The flag is a global that outlives the fixture, so it is cleared here and again in the
        // destructor to keep one test's motion from showing in the next.
        g_remote_motion = false;
        // The hook notes the running mark and the trace length at the moment it is called, which
        // lets a test prove the order of mark, hook and move, and not just that each happened.
        port_.setWorkHook([this](bool starting) {
            hooks_.push_back(std::string(starting ? "1" : "0") +
                             " running=" + std::to_string(int(controller_.running)) +
                             " trace=" + std::to_string(controller_.trace().size()));
            return true;
        });
    }
    ~RemoteMotionCmd() override { g_remote_motion = false; }

    // Where each case starts: X 1, Y 2, Z 3, A 0.1, B 0.2, C 0.3 (radians).
    void standAtStart() {
        // Each of the six axes has its own value, so a coordinate taken from the wrong axis shows
        // in the trace. "moveTo6D nan nan 7 nan nan nan" must give 1 2 7 0.1 0.2 0.3.
        controller_.setMachinePosition({1, 2, 3, 0.1, 0.2, 0.3, 0, 0, 0});
        controller_.clearTrace();
        hooks_.clear();
        g_remote_motion = false;
    }

    testsupport::RecordingGuiPort port_;
    std::vector<std::string> hooks_;
};

// One command line, the exact reply and the controller calls it must cause, in order.
struct MotionCase {
    const char* command;
    const char* reply;
    std::vector<std::string> trace;
    bool framed;  // inside the running mark and the work hook
};

TEST_F(RemoteMotionCmd, EachLineMakesItsMoves) {
    // A speed left out shows as 10000, and a Z left out of moveTo as 0 although the machine stands
    // at Z 3. In the polylines the count fixes where the speed sits: "polyline 2" takes six
    // numbers, so the seventh, 250, is the speed. The six-axis commands take degrees and pass
    // radians, 90 becoming 1.5708, and the path of polyline6D begins with the machine's current
    // position.
    const MotionCase cases[] = {
        {"moveTo 4 5", "OK: MoveTo", {"moveTo 4 5 0 10000"}, true},
        {"moveTo 4 5 6", "OK: MoveTo", {"moveTo 4 5 6 10000"}, true},
        {"moveTo 4 5 6 250", "OK: MoveTo", {"moveTo 4 5 6 250"}, true},
        {"moveTo 4,5;250", "OK: MoveTo", {"moveTo 4 5 250 10000"}, true},  // a speed without Z is the Z
        {"moveTo6D nan nan 7 nan nan nan",
         "OK: MoveTo6D Done",
         {"moveToPoint 1 2 7 0.1 0.2 0.3 10000"},
         true},
        {"moveTo6D 4 5 6 90 0 180 300",
         "OK: MoveTo6D Done",
         {"moveToPoint 4 5 6 1.5708 0 3.14159 300"},
         true},
        // "DontWait" only counts after a speed: in its place it reads as the speed 0.
        {"moveTo6D 4 5 6 0 0 0 DontWait", "OK: MoveTo6D Done", {"moveToPoint 4 5 6 0 0 0 0"}, true},
        {"polyline 2 4 5 6 7 8 9 250", "OK: Polyline done", {"movePath 250 10000 0 4,5,6 7,8,9"}, true},
        {"polyline 1 4 5 6", "OK: Polyline done", {"movePath 10000 10000 0 4,5,6"}, true},
        {"polyline6D 2 4 5 6 90 0 0 7 8 9 0 0 0 250",
         "OK: Polyline done",
         {"movePath6D 1 1,2,3,0.1,0.2,0.3 4,5,6,1.5708,0,0 7,8,9,0,0,0"},
         true},
        {"scanLine 4 5 6 7 8 9 100 1 0.5", "OK: Scanline done", {"moveTo 4 5 6 10000"}, true},
        {"delay 250", "OK: Delay", {"delay 250"}, false},
        {"moveHome", "OK: Home", {"homeAll"}, false},
    };
    for (const MotionCase& k : cases) {
        SCOPED_TRACE(k.command);
        // With the flag set a move answers "ERROR: Emergency", and standAtStart does not touch it.
        controller_.mustHome = false;
        standAtStart();
        EXPECT_EQ(ask(k.command), k.reply);
        EXPECT_EQ(controller_.trace(), k.trace);
        // The mark must be up before the first hook call and still be up at the second, with all
        // moves made in between. For a row with one move that is trace=0, then trace=1.
        const std::vector<std::string> framed = {"1 running=1 trace=0",
                                                 "0 running=1 trace=" + std::to_string(k.trace.size())};
        EXPECT_EQ(hooks_, k.framed ? framed : std::vector<std::string>{});
        EXPECT_FALSE(controller_.running);
        // Every row but the delay leaves the flag set, including moveHome, which runs outside the
        // frame. Building a std::string makes this compare the text and not two pointers.
        EXPECT_EQ(g_remote_motion.load(), k.command != std::string("delay 250"));
    }
}

TEST_F(RemoteMotionCmd, ArgumentErrorsMoveNothing) {
    // Several rows pin which argument is blamed. In "polyline 1 1 2 3 inf" the point is complete,
    // so the inf is a bad speed, while "polyline 2 1 2 3 4 5" is one number short of six. A count
    // of 16385 is refused for points and for pixels alike. Replies are compared whole, and the two
    // arcTo point errors carry no "ERROR: " prefix.
    const std::pair<const char*, const char*> cases[] = {
        {"moveTo", "ERROR: No Coordinates"},
        {"moveTo 1", "ERROR: No Coordinates"},
        {"moveTo 1 inf", "ERROR: No Coordinates"},
        {"moveTo nan 2", "ERROR: No Coordinates"},
        {"moveTo 1 2 -inf", "ERROR: No Coordinates"},
        {"moveTo 1 2 3 nan", "ERROR: Invalid speed."},
        {"moveTo6D 1 2 3 4 5", "ERROR: No Coordinates"},
        {"moveTo6D 1 2 inf 0 0 0", "ERROR: No Coordinates"},
        {"moveTo6D 1 2 3 0 0 0 inf DontWait", "ERROR: Invalid speed."},
        {"arcTo 1 2", "Invalid destination XYZ point"},
        {"arcTo 1 2 3 4 5", "Invalid center XYZ"},
        {"arcTo 1 2 3 4 5 nan", "Invalid center XYZ"},
        {"arcTo 1 2 3 4 5 6 1 inf", "ERROR: Invalid speed."},
        {"polyline", "ERROR: Invalid number of points."},
        {"polyline 0", "ERROR: Invalid number of points."},
        {"polyline 16385", "ERROR: Invalid number of points."},
        {"polyline 2 1 2 3 4 5", "ERROR: Insuficient number of XYZ coords."},
        {"polyline 1 1 2 nan", "ERROR: Insuficient number of XYZ coords."},
        {"polyline 1 1 2 3 inf", "ERROR: Invalid speed."},
        {"polyline6D 0", "ERROR: Invalid number of points."},
        {"polyline6D 16385", "ERROR: Invalid number of points."},
        {"polyline6D 1 1 2 3 4 5", "ERROR: Insuficient number of points."},
        {"scanLine 1 2 3 4 5", "ERROR: No Coordinates"},
        {"scanLine 1 2 3 4 5 6", "ERROR: Invalid speed."},
        {"scanLine 1 2 3 4 5 6 0 1 1", "ERROR: Invalid speed."},
        {"scanLine 1 2 3 4 5 6 inf 1 1", "ERROR: Invalid speed."},
        {"scanLine 1 2 3 4 5 6 100 0", "ERROR: Invalid number of pixels."},
        {"scanLine 1 2 3 4 5 6 100 16385", "ERROR: Invalid number of pixels."},
        {"scanLine 1 2 3 4 5 6 100 2 0.5", "ERROR: Invalid pixel data."},
        {"scanLine 1 2 3 4 5 6 100 2 0.5 nan", "ERROR: Invalid pixel data."},
        {"delay", "ERROR: No delay specified."},
        {"delay nan", "ERROR: No delay specified."},
        {"setRelativeSpeed", "ERROR: No Relative Speed"},
        {"setRelativeSpeed inf", "ERROR: No Relative Speed"},
    };
    controller_.mustHome = false;
    for (const auto& [command, reply] : cases) {
        standAtStart();
        EXPECT_EQ(ask(command), reply) << command;
        EXPECT_TRUE(controller_.trace().empty()) << command;
        // A refused line must fail before the flag is raised, not raise it and leave it.
        EXPECT_FALSE(g_remote_motion.load()) << command;
    }
    // The rows include two bad setRelativeSpeed lines, so the factor must still be 1.0, which is
    // 100 percent.
    EXPECT_EQ(controller_.relativeSpeed.load(), 1.0);
}

TEST_F(RemoteMotionCmd, RefusalsAndStops) {
    standAtStart();
    controller_.mustHome = true;
    EXPECT_EQ(ask("moveTo 4 5"), "ERROR: Emergency") << "the machine must home first";
    EXPECT_EQ(ask("moveTo6D 4 5 6 0 0 0"), "ERROR: Emergency");
    controller_.mustHome = false;
    // The stop comes with the first recorded call, so the path is in the trace although the reply
    // is an error.
    controller_.stopAfterCalls = 1;  // the move's own call finds the stop
    EXPECT_EQ(ask("polyline 1 4 5 6"), "ERROR: Emergency");
    // A single entry also proves that the two moves refused for homing never reached the
    // controller.
    EXPECT_EQ(controller_.trace(), std::vector<std::string>{"movePath 10000 10000 0 4,5,6"});
    EXPECT_EQ(ask("moveTo 4 5"), "ERROR: Emergency") << "a pending stop refuses the move";
    EXPECT_EQ(controller_.trace().size(), 1u);
}

TEST_F(RemoteMotionCmd, DontWaitWithoutALauncherCannotStart) {
    controller_.mustHome = false;
    standAtStart();
    // The speed 100 is needed: without it DontWait would be read as the speed and the move would
    // run at once.
    EXPECT_EQ(ask("moveTo6D 4 5 6 0 0 0 100 DontWait"), "ERROR: Cannot start thread");
    EXPECT_FALSE(controller_.running) << "the mark taken for the worker is given back";
    EXPECT_TRUE(controller_.trace().empty());
    const std::vector<std::string> calls = port_.calls();
    // The recorded request shows that the error comes from trying to start a thread, not from an
    // argument check.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "requestThread"), calls.end());
}

TEST_F(RemoteMotionCmd, RelativeAndMaximumSpeed) {
    // 500 mm/s is 30000 mm in a minute, so the reply of 30 below is in metres a minute.
    controller_.maxAxisSpeed = 500;  // mm/s
    expectReplies({
        {"setRelativeSpeed 50", "OK: Relative Speed 50"},
        {"getRelativeSpeed", "OK: Relative Speed = 50"},
        {"getMaximumSpeed", "OK: Max Speed = 30"},
    });
    EXPECT_EQ(controller_.relativeSpeed.load(), 0.5);
    // With the override disabled, setting 20 is still answered OK, but the stored factor stays 0.5
    // and the speed reads back as 100.
    controller_.relativeSpeedEnabled = false;
    expectReplies({
        {"setRelativeSpeed 20", "OK: Relative Speed 20"},
        {"getRelativeSpeed", "OK: Relative Speed = 100"},
    });
    EXPECT_EQ(controller_.relativeSpeed.load(), 0.5);
    // Without a controller the commands must still answer: the override reads as 100 and the
    // maximum speed as 0.
    g_controller = nullptr;
    expectReplies({
        {"setRelativeSpeed 30", "OK: Relative Speed 30"},
        {"getRelativeSpeed", "OK: Relative Speed = 100"},
        {"getMaximumSpeed", "OK: Max Speed = 0"},
    });
}

// The rows arc_sweeps.py prints.
struct ArcCase {
    const char* what;
    point3d start;
    point3d end;
    point3d centre;
    // Sent as the number after the centre in arcTo: 1 turns counter-clockwise, 0 clockwise.
    int direction;
    // Radians, positive counter-clockwise and negative clockwise.
    double sweep;
    // Where the arc really stops, on the start's radius and at the start's Z. It differs from end
    // when end is off the circle: (-30, 0, 7) with radius 10 gives (-10, 0, 2).
    point3d arcEnd;
};

// The same quarter points give pi/2 one way and pi/2 - 2 pi = -4.712 the other. Equal start and
// end mean a full turn, not an empty one.
const ArcCase kArcCases[] = {
    {"quarter counter-clockwise",
     {10, 0, 0},
     {0, 10, 0},
     {0, 0, 0},
     1,
     1.570796326795,
     {0.000000000, 10.000000000, 0}},
    {"the long way clockwise",
     {10, 0, 0},
     {0, 10, 0},
     {0, 0, 0},
     0,
     -4.712388980385,
     {-0.000000000, 10.000000000, 0}},
    {"full circle counter-clockwise",
     {10, 0, 0},
     {10, 0, 0},
     {0, 0, 0},
     1,
     6.283185307180,
     {10.000000000, -0.000000000, 0}},
    {"full circle clockwise",
     {10, 0, 0},
     {10, 0, 0},
     {0, 0, 0},
     0,
     -6.283185307180,
     {10.000000000, 0.000000000, 0}},
    {"centre at Z 5", {10, 0, 0}, {0, 10, 0}, {0, 0, 5}, 1, 1.570796326795, {0.000000000, 10.000000000, 0}},
    {"end beyond the radius",
     {10, 0, 2},
     {-30, 0, 7},
     {0, 0, 0},
     1,
     3.141592653590,
     {-10.000000000, 0.000000000, 2}},
    {"off-origin centre clockwise",
     {5, 5, 1},
     {8, 2, 1},
     {5, 2, 1},
     0,
     -1.570796326795,
     {8.000000000, 2.000000000, 1}},
};

// The points of a movePath trace line ("movePath speed bound flag x,y,z ...").
std::vector<point3d> tracedPoints(const std::string& line) {
    std::istringstream words(line);
    std::string word;
    // Skips the command name, speed, bound and flag, which come before the points.
    for (int i = 0; i < 4; ++i) {
        words >> word;
    }
    std::vector<point3d> points;
    while (words >> word) {
        point3d p;
        if (std::sscanf(word.c_str(), "%lf,%lf,%lf", &p.x, &p.y, &p.z) == 3) {
            points.push_back(p);
        }
    }
    return points;
}

TEST_F(RemoteMotionCmd, ArcsSweepAsWorkedOutInPython) {
    for (const ArcCase& k : kArcCases) {
        SCOPED_TRACE(k.what);
        EXPECT_NEAR(remoteArcSweep(k.start, k.end, k.centre, k.direction != 0), k.sweep, 1e-9);
        // arcTo carries only the end and the centre, so the start has to be the machine's
        // position.
        controller_.setMachinePosition({k.start.x, k.start.y, k.start.z, 0, 0, 0, 0, 0, 0});
        controller_.clearTrace();
        char command[160];
        std::snprintf(command, sizeof command, "arcTo %g %g %g %g %g %g %d 300", k.end.x, k.end.y, k.end.z,
                      k.centre.x, k.centre.y, k.centre.z, k.direction);
        ASSERT_EQ(ask(command), "OK: Arc done");
        ASSERT_EQ(controller_.trace().size(), 1u);
        ASSERT_EQ(controller_.trace()[0].rfind("movePath 300 10000 0 ", 0), 0u);
        const std::vector<point3d> points = tracedPoints(controller_.trace()[0]);
        // The checks below index the points, so a short list must end the test here. A small step
        // also matters for the turn check, which holds only for steps under half a turn.
        ASSERT_GE(points.size(), 9u);
        // Measured in XY alone, so the centre at Z 5 still gives a radius of 10.
        const double radius = std::hypot(k.start.x - k.centre.x, k.start.y - k.centre.y);
        for (const point3d& p : points) {
            EXPECT_NEAR(std::hypot(p.x - k.centre.x, p.y - k.centre.y), radius, 1e-3);
            EXPECT_EQ(p.z, k.start.z) << "the arc keeps the start's Z";
        }
        // %g keeps six digits of each traced coordinate.
        EXPECT_NEAR(points.back().x, k.arcEnd.x, 1e-4);
        EXPECT_NEAR(points.back().y, k.arcEnd.y, 1e-4);
        // The way round: the second point lies on the side the sweep turns to.
        const point3d& second = points[1];
        // The cross product of the centre-to-start and centre-to-second vectors is positive for a
        // counter-clockwise step. From (10, 0) about the origin it is 10 times the second point's
        // y.
        const double turn = (k.start.x - k.centre.x) * (second.y - k.centre.y) -
                            (k.start.y - k.centre.y) * (second.x - k.centre.x);
        EXPECT_EQ(turn > 0, k.sweep > 0);
    }
}

}  // namespace
