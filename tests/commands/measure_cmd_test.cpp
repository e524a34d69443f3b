// The measuring commands over the recording controller, with the tool measurements and the
// thickness probe scripted and the operator answering: the thickness figures and warnings, where the
// probe measures, the change bounds of each command, where results are stored and saved, the guards
// in order, a declined homing, the please-wait only with a widget, a failed or non-finite
// measurement, the tool number asked for, the material thickness set by hand, the result shown
// (screenshot), and one length measured by the real routines on the Null Driver.
#include "tests/commands/measure_cmd_fixture.h"

#include "app/job_run_worker.h"
#include "commands/job_execution_state.h"
#include "commands/measure_cmd.h"
#include "commands/measuring_routines.h"
#include "config/prefs_paths.h"
#include "control/controller.h"
#include "control/controller_use.h"
#include "program/tool_measuring.h"
#include "tests/support/gui/saved_picture.h"

#include <atomic>
#include <filesystem>
#include <limits>

namespace {

using measuretest::g_thickness_probe;
using measuretest::Operator;

// NaN compares false with every number, so a check for a negative result lets it through; the
// measurements need a separate test for finite values.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The spread is the largest distance of a point from the mean, not the highest less the lowest.
// For 10, 12.6 and 10 the mean is 32.6 / 3 = 10.8667 and the farthest point lies 1.7333 from it,
// though the range is 2.6. For 10 and 15.2 the mean is 12.6 and the spread 2.6, half the range.
TEST(MeasureCmd, ThicknessIsThePointsMeanAndTheSpreadTheLargestDeparture) {
    struct Case {
        std::vector<double> values;
        double thickness, spread;
    } cases[] = {
        {{7.5}, 7.5, 0},
        {{10.0, 12.6, 10.0}, 10.8667, 1.7333},
        {{10.0, 15.2}, 12.6, 2.6},
    };
    for (const Case& c : cases) {
        std::vector<point3d> points;
        for (double value : c.values) {
            points.push_back({0, 0, value});
        }
        const ThicknessFigures figures = thicknessFigures(points.data(), int(points.size()));
        // The expected figures are written to four decimals, so they are compared within 1e-4.
        EXPECT_NEAR(figures.thickness, c.thickness, 1e-4) << c.values.size();
        EXPECT_NEAR(figures.spread, c.spread, 1e-4) << c.values.size();
    }
}

// The text is a heading with the given number, then x;y;thickness for as many points as the count
// says: with a count of 1 the second point is left out. Positions lose their fraction towards
// zero, so -3.7 becomes -3 and not -4, and 1499.99 stays 1499; the thickness 3.456 is rounded to
// 3.46.
TEST(MeasureCmd, TheThicknessMapTruncatesThePositionsAndRoundsTheThickness) {
    const point3d points[] = {{10.7, 20.2, 3.456}, {-3.7, 1499.99, 12}};
    EXPECT_EQ(thicknessMapText(7, points, 1), "M7:10;20;3.46:");
    EXPECT_EQ(thicknessMapText(0, points, 2), "M0:10;20;3.46:-3;1499;12.00:");
}

// The GUI base is named first, so it is constructed before the measuring set-up and destroyed
// after it; the set-up's destructor still hides the message window and must run while the GUI base
// exists.
class MeasureCmdGui : public testsupport::GuiTest, protected measuretest::MeasureFixture {
  protected:
    // A job of the current ones whose own measure points are given.
    std::shared_ptr<Job> jobWithPoints(const std::vector<point3d>& points) {
        // The job is made current and also returned, so a test can read what a command changed in
        // it. An empty list gives a job without measure points of its own.
        auto job = std::make_shared<Job>();
        job->state = kJobReady;
        for (const point3d& point : points) {
            job->measure_points[job->n_measure_points++] = point;
        }
        setCurrentJob(job);
        return job;
    }
    // The action is made on first use, kept for later calls and owned by the fixture. Passing it
    // to a command, in place of null, is what brings up the please-wait text.
    GtkAction* widget() {
        if (!action_) {
            action_ = gtk_action_new("measure", "Measure", nullptr, nullptr);
        }
        return action_;
    }
    void TearDown() override {
        // Tests that never asked for the action leave it null, and there is then no reference to
        // give back.
        if (action_) {
            g_object_unref(action_);
        }
    }

    GtkAction* action_ = nullptr;
};

// Two independent warnings, the spread's first. A spread of 1.7333 passes and 2.6 warns. A change
// from 10 to 15 is exactly 5 and passes; 15.001 warns, although the text rounds the change to 5.0.
// The last case breaks both bounds, 2.6 in spread and 12.6 in change, and gets both messages. A
// warning does not stop the result from being stored.
TEST_F(MeasureCmdGui, ThicknessWarnsOfASpreadAboveTwoAndAHalfAndAChangeAboveFive) {
    const std::string spread = "message \"Warning: Thickness changed by = 2.600 mm\" [info] -> ok";
    struct Case {
        std::vector<double> values;
        double previous, thickness;
        std::vector<std::string> warnings;
    } cases[] = {
        {{10.0, 12.6, 10.0}, 10.8667, 10.8667, {}},
        {{10.0, 15.2}, 12.6, 12.6, {spread}},
        {{15}, 10, 15, {}},
        {{15.001},
         10,
         15.001,
         {"message \"Warning: Measured thickness changed by   5.0 mm to  15.0 mm\" [info] -> ok"}},
        {{10.0, 15.2},
         0,
         12.6,
         {spread, "message \"Warning: Measured thickness changed by  12.6 mm to  12.6 mm\" [info] -> ok"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values));
        // One job point for each scripted value: the command probes at the job's points, and
        // without them it would probe once and use only the first value. The coordinates
        // themselves play no part here.
        jobWithPoints(std::vector<point3d>(c.values.size(), point3d{100, 200, 0}));
        g_thickness_probe.values = c.values;
        // The command judges the change against this value and then overwrites it with the new
        // thickness, so each case sets it again.
        prefs().mat_thick_measuring_read_value = c.previous;
        // Cleared for each case, so that the check at the end proves this run set it.
        g_material_measured = false;
        Operator person;

        on_auto_measure_material_thickness_activate(nullptr, nullptr);

        EXPECT_EQ(person.transcript(), c.warnings);
        EXPECT_NEAR(prefs().mat_thick_measuring_read_value, c.thickness, 1e-4);
        char result[96];
        // The width and the closing line break belong to the text, since showed() compares whole
        // strings: 10.8667 is shown as two spaces and 10.9.
        std::snprintf(result, sizeof result, "Measured Material Thickness = %5.1f mm\n", c.thickness);
        // The result message does not wait for OK, so it is found among the texts shown and not in
        // the transcript of answers.
        EXPECT_TRUE(person.showed(result)) << testing::PrintToString(person.shown());
        EXPECT_TRUE(g_material_measured);
    }
}

// Without a job the command probes one point at the configured X and Y; a job with measure points
// replaces it by its own. In both cases the Z given to the probe is 0, whatever the start Z or the
// job's point held, because the probe writes its result there.
TEST_F(MeasureCmdGui, ThicknessIsMeasuredAtTheJobsPointsOrOnceAtTheStartPoint) {
    prefs().mat_thick_measuring_start_x = 300;
    prefs().mat_thick_measuring_start_y = 400;
    // Not 0 on purpose: if the start Z were handed on, the check of the cleared Z would show it.
    prefs().mat_thick_measuring_start_z = -5;
    Operator person;

    on_auto_measure_material_thickness_activate(nullptr, nullptr);
    ASSERT_EQ(g_thickness_probe.asked.size(), 1u);
    EXPECT_EQ(g_thickness_probe.asked[0].x, 300);
    EXPECT_EQ(g_thickness_probe.asked[0].y, 400);
    EXPECT_EQ(g_thickness_probe.asked[0].z, 0) << "the thickness slot starts cleared";

    jobWithPoints({{1, 2, 9}, {3, 4, 9}, {5, 6, 9}});
    on_auto_measure_material_thickness_activate(nullptr, nullptr);
    ASSERT_EQ(g_thickness_probe.asked.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // The job's points are (1,2), (3,4) and (5,6), so point i has X = 2i + 1 and Y = 2i + 2,
        // which also checks their order.
        EXPECT_EQ(g_thickness_probe.asked[i].x, 2 * i + 1);
        EXPECT_EQ(g_thickness_probe.asked[i].y, 2 * i + 2);
        EXPECT_EQ(g_thickness_probe.asked[i].z, 0);
    }
    // The scripted probe finds 10 everywhere and the fixture's previous thickness is 10, so
    // neither the spread nor the change warns.
    EXPECT_TRUE(person.transcript().empty()) << testing::PrintToString(person.transcript());
}

// Radius: only above 3; length: at or above tool_measuring_warning_diff; with a tool changer and no
// offset setting the length change is 0.
TEST_F(MeasureCmdGui, EachCommandWarnsOfAChangeBeyondItsOwnBound) {
    // The change is 13 - 9.999 = 3.001, just over the bound, and is printed with one decimal as
    // 3.0.
    const std::string radiusWarning =
        "message \"Warning: Measured radius changed by   3.0 mm to  13.0 mm\n\" [info] -> ok";
    // The length bound itself already warns: 12.49 - 10 = 2.49 passes and 12.5 - 10 = 2.5 does
    // not. A shorter tool counts by the size of the change, while the text keeps the sign. With
    // the tool changer the change is taken as 0, so 50 against 10 passes a bound of 2.5, but a
    // bound of 0 is met by 0 and warns of a change of 0.0.
    struct Case {
        const char* name;
        bool radius;
        double previous, measured, warningDiff;
        bool toolChanger;
        std::string warning;  // empty: none
    } cases[] = {
        {"radius by 3", true, 10, 13, 2.5, false, ""},
        {"radius by 3.001", true, 9.999, 13, 2.5, false, radiusWarning},
        {"length just below", false, 10, 12.49, 2.5, false, ""},
        {"length by the bound", false, 10, 12.5, 2.5, false,
         "message \"Warning: Measured length changed by   2.5 mm to  12.5 mm\n\" [info] -> ok"},
        {"length down by the bound", false, 10, 7.5, 2.5, false,
         "message \"Warning: Measured length changed by  -2.5 mm to   7.5 mm\n\" [info] -> ok"},
        {"tool changer, bound 2.5", false, 10, 50, 2.5, true, ""},
        {"tool changer, bound 0", false, 10, 50, 0, true,
         "message \"Warning: Measured length changed by   0.0 mm to  50.0 mm\n\" [info] -> ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs().radius_measuring_read_value = c.previous;
        prefs().tool_measuring_read_value = c.previous;
        prefs().tool_measuring_warning_diff = c.warningDiff;
        prefs().tool_changing = c.toolChanger;
        // The warehouse stays in use for the rest of the loop, so the tool changer cases have to
        // come last; the ones before them measure the head tool.
        if (c.toolChanger) {
            useWarehouseTool12();
        }
        tools_.radius = tools_.length = c.measured;
        Operator person;

        (c.radius ? on_auto_measure_tool_radius_activate : on_auto_measure_tool_length1_activate)(nullptr,
                                                                                                  nullptr);

        EXPECT_EQ(person.transcript(),
                  c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
        // The new value is kept whether or not a warning was shown.
        EXPECT_EQ(c.radius ? prefs().radius_measuring_read_value : prefs().tool_measuring_read_value,
                  c.measured);
    }
}

TEST_F(MeasureCmdGui, LengthsAndRadiiAreStoredWithTheHeadToolOrTheWarehouseTool) {
    prefs().tool_measuring_set_offset = true;
    prefs().radius_measuring_set_offset = true;
    prefs().tool_measuring_start_z = -10;
    prefs().tool_measuring_sensor_z = -5;  // the probe moves up: the offset is negative
    tools_.length = 42;
    tools_.radius = 3.25;
    // Cleared first, so that the check below shows the radius command setting it.
    g_save_on_exit = false;
    Operator person;

    // The radius has to come before the length: the length command writes the preferences file,
    // and after it the check that the radius leaves no file could not hold.
    on_auto_measure_tool_radius_activate(nullptr, nullptr);
    EXPECT_EQ(prefs().tool_radius[1], 3.25);
    // The controller holds tool figures of its own, so the command must update them together with
    // the preferences.
    EXPECT_EQ(controller().tools[1].radius, 3.25);
    EXPECT_TRUE(g_save_on_exit);
    EXPECT_FALSE(std::filesystem::exists(prefsFilePath())) << "the radius leaves the saving to the exit";

    on_auto_measure_tool_length1_activate(nullptr, nullptr);
    // Only the offset takes the sign of the probing direction; the value read is still 42, as the
    // saved file shows below.
    EXPECT_EQ(prefs().tool_offset[1].z, -42);
    EXPECT_EQ(controller().tools[1].offset.z, -42);
    // Read back from disk, which proves that the length command saved at once and did not leave it
    // to the exit.
    const std::unique_ptr<QorControlPrefs> saved(QorControlPrefs::load(prefsFilePath().c_str()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->tool_measuring_read_value, 42);
    EXPECT_EQ(saved->tool_offset[1].z, -42);

    ToolBoxTable& table = useWarehouseTool12();
    // The sensor now lies below the start Z of -10, so the probe goes down and the length is
    // stored as a positive 37.
    prefs().tool_measuring_sensor_z = -50;
    tools_.length = 37;
    on_auto_measure_tool_length1_activate(nullptr, nullptr);
    on_auto_measure_tool_radius_activate(nullptr, nullptr);
    EXPECT_EQ(table.entries[6].comp_h, 37);
    EXPECT_EQ(table.entries[6].comp_r, 3.25);
    EXPECT_EQ(prefs().tool_offset[1].z, -42) << "the head tool keeps its own";
    // For a warehouse tool the radius is written to the file at once too: it is measured last, and
    // the file already holds it.
    const std::unique_ptr<ToolBoxTable> savedTable(ToolBoxTable::loadFile(toolboxFilePath().c_str()));
    ASSERT_TRUE(savedTable);
    EXPECT_EQ(savedTable->entries[6].comp_h, 37);
    EXPECT_EQ(savedTable->entries[6].comp_r, 3.25);
    // This flag is global and outlives the test.
    g_save_on_exit = false;
}

// A warehouse tool shorter than its minimum is told of, and the job running ends at its next
// interruption point; its change is judged against the warehouse entry's last length.
TEST_F(MeasureCmdGui, AToolShorterThanItsMinimumStopsTheRunningJob) {
    ToolBoxTable& table = useWarehouseTool12();
    prefs().tool_changing = prefs().tool_measuring_set_offset = true;
    prefs().tool_measuring_warning_diff = 2.5;
    // The figures work together: the minimum is 25, the size of the negative measure_zoff, and 20
    // falls below it; the change is 20 - 30 = -10, well beyond the bound of 2.5.
    table.entries[6].comp_h = 30;
    table.entries[6].measure_zoff = -25;
    tools_.length = 20;
    auto job = std::make_shared<Job>();
    job->executing = true;
    setCurrentJob(job);
    Operator person;

    on_auto_measure_tool_length1_activate(nullptr, nullptr);

    // The error about the minimum comes before the warning about the change; one does not replace
    // the other.
    EXPECT_EQ(person.transcript(),
              (std::vector<std::string>{
                  "message \"Error: Measured tool lenght smaller than min. value (M.Offset)\" [stop] -> ok",
                  "message \"Warning: Measured length changed by -10.0 mm to  20.0 mm\n\" [info] -> ok"}));
    EXPECT_TRUE(controller().paused);
    EXPECT_TRUE(job->stop_requested);
    // The short length is stored all the same.
    EXPECT_EQ(table.entries[6].comp_h, 20);
    controller().paused = false;
}

// Some cases break two conditions at once to fix the order of the guards: a disabled measurement
// is reported before the missing Z axis, and a running controller before the shared table. The
// radius has no Z guard, so it is measured with 3-D mode off.
TEST_F(MeasureCmdGui, GuardsRefuseInOrderAndMeasureNothing) {
    const std::string noZ = "message \"Error: Z Axis / 3D Mode isn't enabled !\n\" [stop] -> ok";
    const std::string running = "message \"Controller is running !\" [stop] -> ok";
    const std::string noTool = "message \"Error: No tool loaded !\" [stop] -> ok";
    using Command = void (*)(GtkAction*, gpointer);
    struct Case {
        const char* name;
        Command command;
        // A std::function and not a plain function pointer, because some settings capture the
        // fixture to reach the controller or the warehouse.
        std::function<void(QorControlPrefs&)> set;
        std::string refusal;  // empty: the measurement runs
    } cases[] = {
        {"thickness off", on_auto_measure_material_thickness_activate,
         [](QorControlPrefs& p) { p.mat_thick_measuring_enabled = p.enable_mode_3d = false; },
         "message \"Automatic Material Thickness Measuring is Disabled\" [stop] -> ok"},
        {"thickness without Z", on_auto_measure_material_thickness_activate,
         [](QorControlPrefs& p) { p.enable_mode_3d = false; }, noZ},
        {"thickness while running", on_auto_measure_material_thickness_activate,
         [this](QorControlPrefs& p) {
             p.shared_wa_enabled = true;
             controller().beginWork(controller().running);
         },
         running},
        {"thickness on a shared table", on_auto_measure_material_thickness_activate,
         [](QorControlPrefs& p) { p.shared_wa_enabled = true; },
         "message \"Operation disabled with shared-workarea/multi-heads !\" [stop] -> ok"},
        {"length off", on_auto_measure_tool_length1_activate,
         [](QorControlPrefs& p) { p.tool_measuring_enabled = p.enable_mode_3d = false; },
         "message \"Automatic Tool Length Measuring is Disabled\" [stop] -> ok"},
        {"length without Z", on_auto_measure_tool_length1_activate,
         [](QorControlPrefs& p) { p.enable_mode_3d = false; }, noZ},
        {"length without a warehouse tool", on_auto_measure_tool_length1_activate,
         [this](QorControlPrefs&) { useWarehouseTool12().tool_in_use = -1; }, noTool},
        {"radius off", on_auto_measure_tool_radius_activate,
         [](QorControlPrefs& p) { p.radius_measuring_enabled = p.enable_mode_3d = false; },
         "message \"Automatic Tool Radius Measuring is Disabled\" [stop] -> ok"},
        {"radius without Z", on_auto_measure_tool_radius_activate,
         [](QorControlPrefs& p) { p.enable_mode_3d = false; }, ""},
        {"radius without a warehouse tool", on_auto_measure_tool_radius_activate,
         [this](QorControlPrefs&) { useWarehouseTool12().tool_in_use = -1; }, noTool},
    };
    tools_.radius = tools_.length = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QorControlPrefs& p = prefs();
        // Everything is allowed again before each case, so that only the case's own setting can
        // refuse and nothing is left from the one before.
        p.enable_mode_3d = p.mat_thick_measuring_enabled = p.tool_measuring_enabled = true;
        p.radius_measuring_enabled = true;
        p.shared_wa_enabled = p.use_toolbox = false;
        controller().endWork(controller().running);
        g_thickness_probe.asked.clear();
        // The fake's counters run on through the whole loop, so a measurement shows as a rise
        // above this count; the probe's points were cleared and need only be non-empty.
        const int measured = tools_.lengthCalls + tools_.radiusCalls;
        c.set(p);
        Operator person;

        c.command(nullptr, nullptr);

        // One case marks the controller as running; the mark is taken off again before the next
        // command or the teardown.
        controller().endWork(controller().running);
        const bool ran =
            tools_.lengthCalls + tools_.radiusCalls > measured || !g_thickness_probe.asked.empty();
        EXPECT_EQ(ran, c.refusal.empty());
        EXPECT_EQ(person.transcript(),
                  c.refusal.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.refusal});
    }
}

// The operator declines the homing: the thickness and the radius are measured all the same, the
// length command ends without a word. Each command clears its after-run request.
TEST_F(MeasureCmdGui, ADeclinedHomingStopsOnlyTheLength) {
    tools_.radius = tools_.length = 2;
    struct Case {
        const char* name;
        void (*command)(GtkAction*, gpointer);
        bool measures;
        // Null for the thickness, which has no request among these two: both must then stay set.
        std::atomic<bool>* request;  // the after-run request it clears
    } cases[] = {
        {"thickness", on_auto_measure_material_thickness_activate, true, nullptr},
        {"radius", on_auto_measure_tool_radius_activate, true, &g_measure_radius_request},
        {"length", on_auto_measure_tool_length1_activate, false, &g_measure_length_request},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This makes the command ask about homing; the operator answers every question with no.
        controller().mustHome = true;
        g_thickness_probe.asked.clear();
        // Both are set for each case, so that a command clearing the other's request would be
        // noticed.
        g_measure_length_request = g_measure_radius_request = true;
        const int measured = tools_.lengthCalls + tools_.radiusCalls;
        Operator person;

        c.command(nullptr, nullptr);

        // The question must be the only thing answered: neither a refusal nor a warning may follow
        // it.
        ASSERT_EQ(person.transcript().size(), 1u) << testing::PrintToString(person.transcript());
        EXPECT_EQ(person.transcript()[0].rfind("question ", 0), 0u) << person.transcript()[0];
        const bool ran =
            tools_.lengthCalls + tools_.radiusCalls > measured || !g_thickness_probe.asked.empty();
        EXPECT_EQ(ran, c.measures);
        // A command that goes on shows at least its result; the length, which gives up, must show
        // no text at all.
        EXPECT_EQ(person.shown().empty(), !c.measures) << testing::PrintToString(person.shown());
        // The request stays true unless it is the one this command clears: in the length case the
        // addresses are equal and false is expected.
        EXPECT_EQ(g_measure_length_request, c.request != &g_measure_length_request);
        EXPECT_EQ(g_measure_radius_request, c.request != &g_measure_radius_request);
    }
    g_measure_length_request = g_measure_radius_request = false;
}

// The result appears either way; only the text before it depends on the action passed.
TEST_F(MeasureCmdGui, OnlyACommandWithAWidgetShowsThePleaseWait) {
    tools_.length = 42;
    for (bool withWidget : {false, true}) {
        SCOPED_TRACE(withWidget);
        Operator person;

        on_auto_measure_tool_length1_activate(withWidget ? widget() : nullptr, nullptr);

        EXPECT_EQ(person.showed("Measuring tool length: Please wait."), withWidget);
        EXPECT_TRUE(person.showed("Measured Tool 1 Length = 42.00 mm\n"))
            << testing::PrintToString(person.shown());
        // Neither text waits for OK, and the fixture's warning bound of 1000 keeps the length of
        // 42 from raising a warning.
        EXPECT_TRUE(person.transcript().empty()) << testing::PrintToString(person.transcript());
    }
}

// Any negative result counts as a failure, not just -1, and so do NaN and infinity, which a test
// for negative values would accept. The values set beforehand must survive in the last reading as
// well as in the tool's offset and radius, and no preferences file may be written.
TEST_F(MeasureCmdGui, AFailedOrNonFiniteMeasurementStoresNothing) {
    prefs().tool_measuring_set_offset = true;
    prefs().radius_measuring_set_offset = true;
    prefs().tool_measuring_read_value = 30;
    prefs().radius_measuring_read_value = 4;
    prefs().tool_offset[1].z = 30;
    prefs().tool_radius[1] = 4;
    for (double result : {-1.0, -0.5, kNaN, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(result);
        tools_.length = tools_.radius = result;
        Operator person;

        on_auto_measure_tool_length1_activate(nullptr, nullptr);
        on_auto_measure_tool_radius_activate(nullptr, nullptr);

        EXPECT_EQ(person.transcript(),
                  (std::vector<std::string>{"message \"Error measuring tool length !\n\" [stop] -> ok",
                                            "message \"Error measuring tool radius !\n\" [stop] -> ok"}));
        EXPECT_EQ(prefs().tool_measuring_read_value, 30);
        EXPECT_EQ(prefs().radius_measuring_read_value, 4);
        EXPECT_EQ(prefs().tool_offset[1].z, 30);
        EXPECT_EQ(prefs().tool_radius[1], 4);
    }
    EXPECT_FALSE(std::filesystem::exists(prefsFilePath()));

    // Two ways for the thickness to fail: NaN at a point the probe reports as measured, and a
    // usable 5.0 with a count of 0 measured points.
    for (double thickness : {kNaN, 5.0}) {
        g_thickness_probe.values = {thickness};
        // A negative status makes the scripted probe answer the full count, so NaN fails by its
        // value alone; 0 is answered as it is, so 5.0 fails by the count alone.
        g_thickness_probe.status = std::isnan(thickness) ? -1 : 0;
        g_material_measured = false;
        Operator person;

        on_auto_measure_material_thickness_activate(nullptr, nullptr);

        EXPECT_EQ(person.transcript(),
                  std::vector<std::string>{"message \"Error measuring material thickness !\" [stop] -> ok"});
        EXPECT_FALSE(g_material_measured);
    }
}

// With no head tool configured the operator names it; its offset brings it over the sensor.
TEST_F(MeasureCmdGui, TheToolNumberAskedForMustBeAnActiveHeadTool) {
    // With 0 here the command has no tool to take from the preferences and must ask.
    prefs().tool_measuring_spindle_nr = 0;
    prefs().tool_active[2] = true;
    prefs().tool_active[3] = false;
    prefs().tool_offset[2] = {5, 7, 0};
    controller().currentTool = 2;  // taken off before the question, which then offers 0
    tools_.length = 20;
    const std::string invalid = "message \"Invalid Tool Number.\" [stop] -> ok";
    struct Case {
        const char* answer;
        // The fraction is cut off: 2.8 means tool 2, which is active, whereas rounding would give
        // tool 3, which is not.
        bool measured;
    } cases[] = {{"abc", false}, {"9", false}, {"3", false}, {"-1", false}, {"2.8", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const int calls = tools_.lengthCalls;
        Operator person({c.answer});

        on_auto_measure_tool_length1_activate(nullptr, nullptr);

        ASSERT_FALSE(person.transcript().empty());
        EXPECT_EQ(person.transcript()[0],
                  std::string("value \"Measure Tool Number ?\" [0.0000] -> ") + c.answer);
        EXPECT_EQ(tools_.lengthCalls > calls, c.measured);
        if (c.measured) {
            // The offset of the tool named, not that of the default tool, reaches the measuring
            // routine.
            EXPECT_EQ(tools_.lastOffsetX, 5);
            EXPECT_EQ(tools_.lastOffsetY, 7);
            EXPECT_TRUE(person.showed("Measured Tool 2 Length = 20.00 mm\n"));
        } else {
            // Just the prompt and the refusal: after a wrong number the command ends and does not
            // ask again.
            EXPECT_EQ(person.transcript(), (std::vector<std::string>{person.transcript()[0], invalid}));
        }
    }
}

// The travel is 0 - (-100) = 100, and both ends are allowed: 0 and 100 are taken, 100.5 and -1
// refused. The job keeps the thickness negated, so the prompt turns -12.5 into 12.5 and an answer
// of 100 is stored as -100.
TEST_F(MeasureCmdGui, TheMaterialThicknessSetByHandMustFitTheZTravel) {
    prefs().limit_min.z = -100;
    prefs().limit_max.z = 0;
    const std::string invalid = "message \"Invalid material thickness !\" [stop] -> ok";
    struct Case {
        const char* answer;
        double stored;  // the job's thickness afterwards, negated
        bool refused;
    } cases[] = {{"0", 0, false},
                 {"100", -100, false},
                 {"100.5", -12.5, true},
                 {"-1", -12.5, true},
                 {"12.5", -12.5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // A new job for each case, with every slot at -12.5: a refused answer must leave that
        // value, and slot 0 must keep it even when the answer is accepted.
        std::shared_ptr<Job> job = jobWithPoints({});
        for (double& thickness : job->thickness) {
            thickness = -12.5;
        }
        // For the answer 12.5 the stored thickness looks the same before and after, so only this
        // mark tells that it was accepted.
        job->changed = false;
        Operator person({c.answer});

        on_define_material_thichness_activate(nullptr, nullptr);

        ASSERT_FALSE(person.transcript().empty());
        EXPECT_EQ(person.transcript()[0],
                  std::string("value \"Material Thickness ?\" [12.5000] -> ") + c.answer);
        EXPECT_EQ(person.transcript().size() > 1 && person.transcript()[1] == invalid, c.refused);
        EXPECT_EQ(job->thickness[1], c.stored);
        EXPECT_EQ(job->thickness[99], c.stored);
        EXPECT_EQ(job->thickness[0], -12.5) << "tool 0 has no thickness";
        EXPECT_EQ(job->changed.load(), !c.refused);
    }

    // Both conditions fail at first, and the Z axis is reported; with 3-D mode back on, the same
    // command gets as far as the missing job.
    setCurrentJob(nullptr);
    prefs().enable_mode_3d = false;
    Operator person;
    on_define_material_thichness_activate(nullptr, nullptr);
    prefs().enable_mode_3d = true;
    on_define_material_thichness_activate(nullptr, nullptr);
    EXPECT_EQ(person.transcript(),
              (std::vector<std::string>{"message \"Error: Z Axis / 3D Mode isn't enabled !\n\" [stop] -> ok",
                                        "message \"There is no current Job !\" [stop] -> ok"}));
}

TEST_F(MeasureCmdGui, TheMeasuredLengthIsShownInTheMessageWindow) {
    tools_.length = 42;
    Operator person;
    std::string label;
    const std::string screenshot = testsupport::artifactPath("measure_tool_length_result.png");
    // The picture and the label are taken in the callback, while the message is on screen; by the
    // time the command returns, the window is hidden again.
    person.onShown("Measured Tool 1 Length", [&] {
        EXPECT_TRUE(testsupport::savePicture(g_message_dialog, screenshot));
        label = gtk_label_get_text(GTK_LABEL(lookup_widget(g_message_dialog, "info_label")));
    });

    on_auto_measure_tool_length1_activate(widget(), nullptr);

    // The label starts empty, so this also proves that the callback ran.
    EXPECT_EQ(label, "Measured Tool 1 Length = 42.00 mm\n");
    EXPECT_TRUE(std::filesystem::exists(screenshot));
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_message_dialog));
}

// The real probe routines, reached through the installed measurements, on the Null Driver's machine.
TEST_F(MeasureCmdGui, TheRealRoutinesMeasureALengthOnTheNullDriver) {
    // Kept because installToolMeasuring() puts the real measurements in its place, and the
    // fixture's fake has to be the installed one again at the end.
    ToolMeasuring* const fake = g_tool_measuring;
    QorControl* machine = nullDriverForLength();
    // Checked before the controller is exchanged, so a failed start leaves the recording
    // controller in place.
    ASSERT_TRUE(machine->initialised);
    g_controller = machine;
    installToolMeasuring();
    Operator person;

    on_auto_measure_tool_length1_activate(nullptr, nullptr);

    // The worker has to end first: it may still be using the machine that replaceController
    // deletes below.
    testsupport::joinLastWorker();
    g_tool_measuring = fake;
    replaceController(&controller());  // deletes the Null Driver's
    EXPECT_TRUE(person.transcript().empty()) << testing::PrintToString(person.transcript());
    // The probe touches where the head stands: 40 above the sensor's Z.
    EXPECT_NEAR(prefs().tool_measuring_read_value, 40, 0.005);
    // The head starts at Z -10 and the sensor lies at -50, so the length is -10 - (-50) = 40.
    EXPECT_TRUE(person.showed("Measured Tool 1 Length = 40.00 mm\n"))
        << testing::PrintToString(person.shown());
}

}  // namespace
