// The workpiece rotation commands under Xvfb, the prompt robot answering: the frames they install read
// back from the process-wide frame and from the frame file, the questions and messages as shown, the
// jog dialog stepping aside, a reader thread holding frames while they are replaced, and frame files
// that are no frames.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/actions.h"
#include "app/pixmaps.h"
#include "commands/workpiece_rotation.h"
#include "config/qorcontrol_prefs.h"
#include "control/control_axis.h"
#include "dialogs/dialog_registry.h"
#include "geometry/angles.h"
#include "jobs/job.h"
#include "program/action_context.h"
#include "program/cnc_program.h"
#include "tests/commands/command_test_helpers.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/saved_picture.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::PromptAnswer;
using testsupport::PromptRobot;
using testsupport::PromptStep;

// The file keeps six decimals.
constexpr double kFileRounding = 1e-6;

// The commands under test share four places: the installed frame, the stored frame used by the
// repeat, the frame file in the harness folder and the angle in the preferences. Tests set these
// up, script a PromptRobot before calling a command that opens prompts, and then read the same
// places back. A refusal has to leave the installed frame as it was, so many cases put a known
// frame there first.
class WorkpieceRotationGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        add_pixmap_directory(QOR_PIXMAPS_DIR);
        // A default frame here means nothing is stored, which makes the repeat turn to the frame
        // file.
        g_stored_workpiece_frame = WorkFrame();
    }
    void TearDown() override {
        // The installed frame, the stored one and the current job outlive the fixture and would
        // otherwise reach the next test.
        setWorkpieceFrame(nullptr);
        g_stored_workpiece_frame = WorkFrame();
        setCurrentJob(nullptr);
    }

    // The machine stands at (x, y, z) in work coordinates, head offset (1, 2, 3) included.
    void standAt(double x, double y, double z) {
        testsupport::RecordingController& controller = harness_.controller();
        controller.toolOffset = {1, 2, 3};
        // The axes count the head offset in while the commands report work coordinates without it,
        // so the offset is added here for them to take off again.
        const double position[3] = {x + 1, y + 2, z + 3};
        for (int i = 0; i < 3; ++i) {
            controller.axes[i]->stepDistance = 0.001;
            // Positions are kept in steps of 0.001 mm: X 12.5 plus offset 1 gives 13.5 mm, or
            // 13500 steps. Rounding keeps a quotient just under a whole number from losing a step.
            controller.axes[i]->position = std::llround(position[i] / 0.001);
        }
    }
    // A program job of the lines as the current job.
    void loadProgram(const std::string& lines) {
        const std::string path = harness_.folder() + "/job.cnc";
        // The stream is a temporary that closes at the end of the statement, so the text is in the
        // file before CncProgram opens it.
        std::ofstream(path) << lines;
        auto job = std::make_shared<Job>();
        // The repeat refuses a default Job as it does no job at all, so the program job is marked
        // as no drawing and ready.
        job->is_drawing = false;
        job->state = kJobReady;
        job->cnc_program = std::make_unique<CncProgram>(path.c_str(), nullptr, false, nullptr, false);
        setCurrentJob(job);
    }
    std::string framePath() const { return harness_.folder() + "/" + kWorkpieceFrameFile; }

    testsupport::CommandHarness harness_;
    testsupport::ScopedLog log_;
};

// Runs once from the main loop, at its next iteration: inside the prompt that is about to open.
void runAtNextIteration(std::function<void()>* work) {
    // Only the pointer is handed over, so the function object must live until the loop has run it.
    // Queue it before the call that opens the prompt, because that call does not return until the
    // prompt is answered.
    g_timeout_add(
        0,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            // FALSE removes the timeout, so the work is done once.
            return FALSE;
        },
        work);
}

// Activates the action that the menu item of the name is a proxy of, as a click on the item does.
void activateMenuItem(const char* action) {
    // The group is built and connected afresh for each activation. The part of the name after the
    // colon chooses between turning about the current position and about a work origin.
    GtkAccelGroup* keys = gtk_accel_group_new();
    GtkActionGroup* group = makeActionGroup(keys);
    connectActions(group);
    // Activation runs the handler synchronously, prompts included, so the group can be released
    // right after it.
    gtk_action_activate(gtk_action_group_get_action(group, action));
    g_object_unref(group);
    g_object_unref(keys);
}

// A turn of degrees counter-clockwise about offset, the program's origin at origin.
void expectFrame(const WorkFrame& frame, double degrees, const point3d& origin, const point3d& offset,
                 double tolerance) {
    const double l = degrees * kRadiansPerDegree;
    // The order is program origin, turning offset, then the X, Y and Z axis vectors as rows, and
    // it must match the array below. A turn of 90 degrees would give X = (0, 1, 0) and Y = (-1, 0,
    // 0); Z stays upright.
    const double expected[15] = {origin.x,    origin.y,    origin.z,    offset.x, offset.y,
                                 offset.z,    std::cos(l), std::sin(l), 0,        -std::sin(l),
                                 std::cos(l), 0,           0,           0,        1};
    const double actual[15] = {frame.X0,   frame.Y0,  frame.Z0,  frame.OffX, frame.OffY,
                               frame.OffZ, frame.VxX, frame.VxY, frame.VxZ,  frame.VyX,
                               frame.VyY,  frame.VyZ, frame.VzX, frame.VzY,  frame.VzZ};
    for (int i = 0; i < 15; ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "value " << i;
    }
}

// The frame the program runs with and the one in the file: both the turn about the centre.
void expectInstalled(const std::string& file, double degrees, const point3d& origin, const point3d& offset) {
    // Holding the shared pointer keeps this frame alive for the comparison whatever is installed
    // meanwhile.
    const std::shared_ptr<const WorkFrame> installed = workpieceFrame();
    // A failed ASSERT leaves only this helper, which is enough to avoid reading through a null
    // frame; the calling test goes on.
    ASSERT_TRUE(installed);
    expectFrame(*installed, degrees, origin, offset, 1e-12);
    WorkFrame read;
    // Reading into a fresh frame proves the file complete in itself, independent of what is in
    // memory.
    ASSERT_TRUE(read.readFile(file));
    expectFrame(read, degrees, origin, offset, kFileRounding);
    EXPECT_NEAR(currentPrefs()->workpiece_rotation, degrees, 1e-9);
}

// The current position is used whatever the default system is. For the origin variant, system 2
// gives G55, while 0 and 7, which name no system here, fall back to G54. An angle of -15 is still
// accepted and 20 is refused before any question is asked.
TEST_F(WorkpieceRotationGui, AnAngleFromTheMenuTurnsAboutTheCurrentPositionOrAWorkOrigin) {
    // Index 1 holds G54 and index 2 G55.
    currentPrefs()->cnc_coordsys[1] = {10, 20, 0};
    currentPrefs()->cnc_coordsys[2] = {300, 150, -5};
    struct Case {
        const char* item;
        int coordsys;
        const char* angle;
        const char* question;  // none: refused
        point3d centre;
    } cases[] = {
        {"on_workpiece_rotation_coordsys_activate:currpos",
         2,
         "5",
         "Apply Workpiece Rotation (Curr Pos):  5.000Deg. over X0012.500 Y0030.000 ?",
         {12.5, 30, 4}},
        {"on_workpiece_rotation_coordsys_activate:currpos",
         2,
         "-15",
         "Apply Workpiece Rotation (Curr Pos): -15.000Deg. over X0012.500 Y0030.000 ?",
         {12.5, 30, 4}},
        {"on_workpiece_rotation_coordsys_activate:currpos", 2, "20", nullptr, {}},
        {"on_workpiece_rotation_coordsys_activate:coordsys",
         2,
         "-2.5",
         "Apply Workpiece Rotation (G55 Origin): -2.500Deg. over X0300.000 Y0150.000 ?",
         {300, 150, -5}},
        {"on_workpiece_rotation_coordsys_activate:coordsys",
         0,
         "12",
         "Apply Workpiece Rotation (G54 Origin): 12.000Deg. over X0010.000 Y0020.000 ?",
         {10, 20, 0}},
        {"on_workpiece_rotation_coordsys_activate:coordsys",
         7,
         "1",
         "Apply Workpiece Rotation (G54 Origin):  1.000Deg. over X0010.000 Y0020.000 ?",
         {10, 20, 0}},
    };
    standAt(12.5, 30, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.angle);
        currentPrefs()->default_coordsys = c.coordsys;
        // The 3 appears as the value dialog's preset, and it must still be there after a refused
        // angle.
        currentPrefs()->workpiece_rotation = 3;
        // A frame object of its own, so that comparing pointers shows whether a refusal left the
        // very same one installed.
        const auto old = std::make_shared<const WorkFrame>();
        setWorkpieceFrame(old);
        // Without this a refused case would find the file written by the case before it.
        std::filesystem::remove(framePath());
        const PromptStep answer = c.question ? PromptStep{"question_dialog", PromptAnswer::Yes}
                                             : PromptStep{"message_dialog", PromptAnswer::Ok};
        // The angle prompt comes first, then either the confirming question or the error message;
        // the robot's steps follow that order.
        PromptRobot robot({{"value_dialog", PromptAnswer::Value, c.angle}, answer});

        activateMenuItem(c.item);

        // Stops here if a prompt was missed, because the checks below index two transcript
        // entries.
        ASSERT_TRUE(robot.done()) << transcriptOf(robot);
        EXPECT_EQ(
            robot.transcript()[0],
            "value_dialog \"Please Enter Rotation Angle (deg) ?\" [3.0000] -> value " + std::string(c.angle));
        if (!c.question) {
            EXPECT_EQ(robot.transcript()[1],
                      "message_dialog \"Error: Workpiece rotation limited to +/- 15 Degress.\" [stop] -> ok");
            EXPECT_EQ(workpieceFrame(), old);
            EXPECT_FALSE(std::filesystem::exists(framePath()));
            EXPECT_DOUBLE_EQ(currentPrefs()->workpiece_rotation, 3);
            continue;
        }
        EXPECT_EQ(robot.transcript()[1],
                  "question_dialog \"" + std::string(c.question) + "\" [question] -> yes");
        // The program's origin and the turning centre are the same point in both menu variants.
        expectInstalled(framePath(), std::atof(c.angle), c.centre, c.centre);
    }
    // The log line gives the angle with five decimals, where the question shows three.
    EXPECT_NE(log_.text().find("Workpiece Rotation (Curr Pos):  5.00000Deg. over X0012.500 Y0030.000\n"),
              std::string::npos)
        << log_.text();
}

// The turn is the direction less the nearest multiple of 90 degrees: 93 - 90 = 3, and -170 lies 10
// past -180. Exactly 15 is accepted, as 105 and -105 show; 105.001 and 164.999 are 15.001 away
// from an axis and are refused.
TEST_F(WorkpieceRotationGui, ATaughtDirectionTurnsByItsNearestAxisDirectionWithinFifteenDegrees) {
    struct Case {
        double direction;
        bool taken;
        double turn;
    } cases[] = {
        {93, true, 3},     {-170, true, 10},    {105, true, 15}, {-15, true, -15}, {180, true, 0},
        {-105, true, -15}, {105.001, false, 0}, {45, false, 0},  {-135, false, 0}, {164.999, false, 0},
    };
    const point3d first = {200, 100, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        // Starts without a frame, so any frame found after a refusal was installed by it.
        setWorkpieceFrame(nullptr);
        const double d = c.direction * kRadiansPerDegree;
        // Only the direction between the points matters to the turn; the 40 mm between them is
        // arbitrary.
        const point3d second = {first.x + 40 * std::cos(d), first.y + 40 * std::sin(d), 0};
        // The robot expects one prompt either way: the question when the direction is accepted,
        // the error message when it is not.
        PromptRobot robot({c.taken ? PromptStep{"question_dialog", PromptAnswer::Yes}
                                   : PromptStep{"message_dialog", PromptAnswer::Ok}});

        EXPECT_EQ(applyWorkpieceRotation(first, second, "Teach"), c.taken);

        ASSERT_TRUE(robot.done()) << transcriptOf(robot);
        if (c.taken) {
            expectInstalled(framePath(), c.turn, first, first);
        } else {
            EXPECT_FALSE(workpieceFrame());
        }
    }
    // Two points on one spot have the direction 0.
    PromptRobot robot({{"question_dialog", PromptAnswer::Yes}});
    // Equal points are not refused: direction 0 lies on the X axis, so the question appears and a
    // frame without any turn is installed about the point.
    EXPECT_TRUE(applyWorkpieceRotation(first, first, "Teach"));
    expectInstalled(framePath(), 0, first, first);
}

// Of the four answers only No holds the rotation back; closing or cancelling the question counts
// as agreement. The description also matters: with "Curr Pos" the program's origin moves to the
// turning centre, while "3 Points L Shape " leaves it at zero and turns about the same centre.
TEST_F(WorkpieceRotationGui, NoKeepsTheFrameAClosedQuestionAppliesItAndTheJogDialogStepsAside) {
    GtkWidget* jog = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* previousJog = g_jog_dialog;
    // A plain window takes the jog dialog's place in the global, since only its being hidden and
    // shown again is looked at.
    g_jog_dialog = jog;
    struct Case {
        PromptAnswer answer;
        const char* description;
        bool applied;
        point3d origin;  // the program's origin in the frame
    } cases[] = {
        {PromptAnswer::No, "Curr Pos", false, {}},
        {PromptAnswer::Close, "Curr Pos", true, {50, 60, 0}},
        {PromptAnswer::Cancel, "Curr Pos", true, {50, 60, 0}},
        {PromptAnswer::Yes, "3 Points L Shape ", true, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        const auto old = std::make_shared<const WorkFrame>();
        setWorkpieceFrame(old);
        std::filesystem::remove(framePath());
        gtk_widget_show(jog);
        // Starts as true, so the check below fails if the look never took place.
        bool jogShownDuringQuestion = true;
        std::function<void()> look = [&] { jogShownDuringQuestion = GTK_WIDGET_VISIBLE(jog); };
        // Queued ahead of the call, because applyWorkpieceRotation() returns only after the
        // question is over and the jog dialog is back.
        runAtNextIteration(&look);
        PromptRobot robot({{"question_dialog", c.answer}});

        EXPECT_EQ(
            applyWorkpieceRotation({50, 60, 0}, {50 + std::cos(0.1), 60 + std::sin(0.1), 0}, c.description),
            c.applied);

        EXPECT_TRUE(robot.done()) << transcriptOf(robot);
        EXPECT_FALSE(jogShownDuringQuestion);
        // The dialog returns after every answer, No included.
        EXPECT_TRUE(GTK_WIDGET_VISIBLE(jog));
        if (c.applied) {
            // The second point was placed 0.1 rad from the first, about 5.73 degrees and so within
            // the limit.
            expectInstalled(framePath(), 0.1 * kDegreesPerRadian, c.origin, {50, 60, 0});
        } else {
            EXPECT_EQ(workpieceFrame(), old);
            EXPECT_FALSE(std::filesystem::exists(framePath()));
        }
    }
    // The global is put back before the window is destroyed, so it does not point at a dead
    // widget.
    g_jog_dialog = previousJog;
    gtk_widget_destroy(jog);
}

// Clearing takes off the installed frame but keeps the stored one, so the repeat can bring it back
// without a prompt. With nothing stored it reads the file, and with neither, or without a suitable
// program job, it shows a message and installs nothing.
TEST_F(WorkpieceRotationGui, RepeatAppliesTheStoredFrameOrTheFilesAndRefusesWithoutOne) {
    loadProgram("G1 X10 Y0 F600\nG1 X20 Y5\n");
    {
        // The two answers belong to two commands: the question to the rotation, the message to the
        // clearing after it.
        PromptRobot robot({{"question_dialog", PromptAnswer::Yes}, {"message_dialog", PromptAnswer::Ok}});
        ASSERT_TRUE(
            applyWorkpieceRotation({5, 5, 0}, {5 + std::cos(0.05), 5 + std::sin(0.05), 0}, "Curr Pos"));
        on_clear_workpiece_rotation_activate(nullptr, nullptr);
        ASSERT_TRUE(robot.done()) << transcriptOf(robot);
        ASSERT_FALSE(workpieceFrame());
    }
    const double degrees = 0.05 * kDegreesPerRadian;
    on_repeat_workpiece_rotation_activate(nullptr, nullptr);
    ASSERT_TRUE(workpieceFrame());
    // The tight tolerance shows that this frame came from memory: cos(0.05) is 0.99875026, and the
    // file's six decimals would be off by about 2.6e-7.
    expectFrame(*workpieceFrame(), degrees, {5, 5, 0}, {5, 5, 0}, 1e-12);

    // As after a restart: only the file knows the rotation.
    setWorkpieceFrame(nullptr);
    // Both copies in memory have to go, or the repeat would not need the file.
    g_stored_workpiece_frame = WorkFrame();
    on_repeat_workpiece_rotation_activate(nullptr, nullptr);
    ASSERT_TRUE(workpieceFrame());
    // The looser tolerance allows for the decimals lost in the file.
    expectFrame(*workpieceFrame(), degrees, {5, 5, 0}, {5, 5, 0}, kFileRounding);

    // Each case starts from a state in which the repeat would work, and arrange then takes away
    // one condition, so the message can be put down to that condition.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* message;
    } cases[] = {
        {"no file",
         [&] {
             std::filesystem::remove(framePath());
             // Removing the file alone would not do: the repeat would still find the frame stored
             // in memory.
             g_stored_workpiece_frame = WorkFrame();
         },
         "Cannot repeat workpiece rotation !"},
        {"no job", [&] { setCurrentJob(nullptr); }, "Cannot repeat workpiece rotation !"},
        {"drawing job", [&] { setCurrentJob(std::make_shared<Job>()); },
         "Cannot repeat workpiece rotation !"},
        {"A axis moved",
         [&] {
             // The axis must be both enabled and turned by the program, here from A0 to A30, for
             // this message to appear.
             currentPrefs()->enable_a_axis = true;
             loadProgram("G1 X10 Y0 A0 F600\nG1 X20 A30\n");
         },
         "Function not implemented with ABC Axis enabled !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadProgram("G1 X10 Y0 F600\n");
        g_stored_workpiece_frame = WorkFrame();
        setWorkpieceFrame(nullptr);
        {
            PromptRobot restore({{"question_dialog", PromptAnswer::Yes}});
            // Applying a rotation fills the stored frame and the file again; the direction (1,
            // 0.1) is about 5.7 degrees.
            ASSERT_TRUE(applyWorkpieceRotation({0, 0, 0}, {1, 0.1, 0}, "Curr Pos"));
        }
        // The rotation just applied is taken off, so a frame found at the end could only come from
        // the repeat.
        setWorkpieceFrame(nullptr);
        c.arrange();
        PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});

        on_repeat_workpiece_rotation_activate(nullptr, nullptr);

        ASSERT_TRUE(robot.done()) << transcriptOf(robot);
        EXPECT_EQ(robot.transcript()[0], "message_dialog \"" + std::string(c.message) + "\" [stop] -> ok");
        EXPECT_FALSE(workpieceFrame());
    }
}

// What counts is a change of the rotary value within the program: A0 to A30 is refused, while a
// constant A30 or no A word at all is accepted even with the axis enabled.
TEST_F(WorkpieceRotationGui, ARotationRefusedForAProgramThatTurnsAnEnabledRotaryAxis) {
    struct Case {
        const char* program;
        // A pointer to member lets each case name the preference it switches on.
        bool QorControlPrefs::*enable;
        bool refused;
    } cases[] = {
        {"G1 X10 A0 F600\nG1 X20 A30\n", &QorControlPrefs::enable_a_axis, true},
        {"G1 X10 B0 F600\nG1 X20 B30\n", &QorControlPrefs::enable_b_axis, true},
        {"G1 X10 C0 F600\nG1 X20 C30\n", &QorControlPrefs::enable_orient, true},
        {"G1 X10 A30 F600\nG1 X20 A30\n", &QorControlPrefs::enable_a_axis, false},
        {"G1 X10 F600\nG1 X20\n", &QorControlPrefs::enable_a_axis, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // All three are cleared first, so the axis enabled by the case before has no part in this
        // one.
        currentPrefs()->enable_a_axis = currentPrefs()->enable_b_axis = currentPrefs()->enable_orient = false;
        (*currentPrefs()).*c.enable = true;
        loadProgram(c.program);
        setWorkpieceFrame(nullptr);
        PromptRobot robot({c.refused ? PromptStep{"message_dialog", PromptAnswer::Ok}
                                     : PromptStep{"question_dialog", PromptAnswer::Yes}});

        EXPECT_EQ(applyWorkpieceRotation({0, 0, 0}, {1, 0.1, 0}, "Curr Pos"), !c.refused);

        ASSERT_TRUE(robot.done()) << transcriptOf(robot);
        if (c.refused) {
            EXPECT_EQ(robot.transcript()[0],
                      "message_dialog \"Function not implemented with ABC Axis enabled !\" [stop] -> ok");
        }
        // A refused rotation leaves no frame installed and an accepted one does, matching the
        // return value checked above.
        EXPECT_EQ(workpieceFrame() != nullptr, !c.refused);
    }
}

TEST_F(WorkpieceRotationGui, ClearShowsNothingWithoutAFrameAndTellsWhenItTookOneOff) {
    {
        // A message shown would fail the test: the robot expects none.
        PromptRobot robot({});
        on_clear_workpiece_rotation_activate(nullptr, nullptr);
        EXPECT_TRUE(robot.transcript().empty()) << transcriptOf(robot);
    }
    // Even a default frame that turns nothing counts as installed: clearing goes by whether there
    // is a frame, not by what it does.
    setWorkpieceFrame(std::make_shared<const WorkFrame>());
    PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
    on_clear_workpiece_rotation_activate(nullptr, nullptr);
    EXPECT_EQ(robot.transcript(),
              std::vector<std::string>{"message_dialog \"Workpiece Rotation Cleared\" [stop] -> ok"});
    EXPECT_FALSE(workpieceFrame());
}

// A run maps its points through the frame it took while the operator keeps replacing it: every frame a
// reader holds stays whole until it lets go.
TEST_F(WorkpieceRotationGui, AReaderKeepsTheFrameItTookWhileTheGuiReplacesIt) {
    loadProgram("G1 X10 Y0 F600\n");
    {
        PromptRobot robot({{"question_dialog", PromptAnswer::Yes}});
        // Both points lie along X, so the turn is 0 about (100, 0, 0), and the repeats below
        // install that same stored frame again and again.
        ASSERT_TRUE(applyWorkpieceRotation({100, 0, 0}, {101, 0, 0}, "Curr Pos"));
    }
    std::atomic<bool> done{false};
    std::atomic<long> mapped{0};
    std::atomic<long> wrong{0};
    // The thread only counts, in atomics, and the results are judged on the test's own thread
    // after the join.
    std::thread reader([&] {
        PathPoint p;
        p.x = 100;
        p.y = 0;
        p.z = 0;
        while (!done) {
            // The local shared pointer owns a share of the frame for the whole iteration, so a
            // replacement by the other thread cannot free it in the middle of map().
            const std::shared_ptr<const WorkFrame> frame = workpieceFrame();
            if (frame) {
                // The centre maps onto itself in every frame installed here.
                wrong += std::fabs(frame->map(p).x - 100) > 1e-9;
                ++mapped;
            }
        }
    });
    // The repeat asks nothing when it succeeds, so the loop needs no robot.
    for (int i = 0; i < 10000; ++i) {
        on_repeat_workpiece_rotation_activate(nullptr, nullptr);
    }
    // Must come before the join, as the reader loops until it sees the flag.
    done = true;
    reader.join();
    // Without a single mapped point, a count of zero wrong ones would mean nothing.
    EXPECT_GT(mapped, 0);
    EXPECT_EQ(wrong, 0);
}

// A file has to supply all fifteen values, each finite, and axis vectors that have a length.
// Anything else is treated like a missing file, with the same message.
TEST_F(WorkpieceRotationGui, AFrameFileThatIsNoFrameLeavesTheIdentityAndTheRepeatRefuses) {
    loadProgram("G1 X10 Y0 F600\n");
    // Twelve of the fifteen values; the Z axis vector is left for the cases to add, so this text
    // alone serves as the truncated file.
    const std::string whole = "X0=1 Y0=2 Z0=0 OffX=1 OffY=2 OffZ=0 VxX=1 VxY=0 VxZ=0 VyX=0 VyY=1 VyZ=0 ";
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"garbage", "\x7f\x45LF\x02\x01 binary garbage"},
        {"truncated", whole},
        {"empty", ""},
        {"not a number", whole + "VzX=nan VzY=0 VzZ=1"},
        {"infinite", "X0=inf" + whole.substr(4) + "VzX=0 VzY=0 VzZ=1"},
        {"axes without length",
         "X0=0 Y0=0 Z0=0 OffX=0 OffY=0 OffZ=0 VxX=0 VxY=0 VxZ=0 VyX=0 VyY=0 VyZ=0 "
         "VzX=0 VzY=0 VzZ=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Truncating drops the text of the case before, and the temporary stream closes before the
        // repeat reads the file.
        std::ofstream(framePath(), std::ios::binary | std::ios::trunc) << c.text;
        // The stored frame is emptied so that the repeat has to go to the file.
        g_stored_workpiece_frame = WorkFrame();
        PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});

        on_repeat_workpiece_rotation_activate(nullptr, nullptr);

        EXPECT_EQ(
            robot.transcript(),
            std::vector<std::string>{"message_dialog \"Cannot repeat workpiece rotation !\" [stop] -> ok"});
        // Values read before the fault must not stay behind: the truncated text begins with a
        // valid X0=1 and Y0=2, yet the stored frame is still the identity.
        EXPECT_TRUE(g_stored_workpiece_frame.isIdentity());
        EXPECT_FALSE(workpieceFrame());
    }
}

// The picture is taken from inside the question's own main loop, as the call that opens it blocks
// until there is an answer.
TEST_F(WorkpieceRotationGui, RotationQuestionScreenshot) {
    const std::string path = testsupport::artifactPath("cmd_rotation_question.png");
    std::filesystem::remove(path);
    // Empty until the picture is saved, since a robot present from the start could answer the
    // question before it was painted. Declared out here, it outlives the callback that creates it
    // and is still there to give the answer.
    std::optional<PromptRobot> robot;
    std::function<void()> shoot = [&] {
        ASSERT_TRUE(testsupport::showAndPaint(g_question_dialog));
        EXPECT_TRUE(testsupport::savePicture(g_question_dialog, path));
        robot.emplace(std::vector<PromptStep>{{"question_dialog", PromptAnswer::No}});
    };
    runAtNextIteration(&shoot);

    // The robot's No makes the call return false; the direction of 0.08 rad, about 4.6 degrees, is
    // small enough for the question to appear at all.
    EXPECT_FALSE(
        applyWorkpieceRotation({12.5, 30, 0}, {12.5 + std::cos(0.08), 30 + std::sin(0.08), 0}, "Curr Pos"));

    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
