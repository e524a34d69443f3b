// Material-top detection: the probe's target and the found height as pure functions, the worker on
// the recording controller (the sensor output only around the probe, the controller held running
// from start to end, a stop without the way back, a running controller left alone), and under Xvfb
// the z_auto button inside jog mode: the message, the G54 Z field and jog mode entered again.
#include "tests/commands/jog_mode_fixture.h"

#include "app/worker_threads.h"
#include "commands/material_top.h"
#include "tests/commands/drive_prompt_answerer.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using jogtest::JogOperator;
using Lines = std::vector<std::string>;

constexpr int kSensorOutput = 7;
constexpr int kSensorInput = 12;

// Z from -100 to 0 with home at the top (probing down), travel 200, sensor offset 5.
void setProbePrefs(QorControlPrefs& prefs) {
    prefs.limit_min = {0, 0, -100};
    prefs.limit_max = {1000, 1000, 0};
    prefs.home_pos = {0, 0, 0};
    prefs.auto_g54z_max_travel = 200;
    prefs.auto_g54z_offset = 5;
    prefs.auto_g54z_output = kSensorOutput;
    prefs.auto_g54z_sensor_input = kSensorInput;
    prefs.auto_g54z_delay = 150;
    prefs.auto_g54z_speed = 8;
    prefs.manual_speed = 200;
    prefs.enable_auto_g54z = true;
    prefs.enable_mode_3d = true;
}

TEST(MaterialTopCmd, TheProbeGoesAwayFromHomeWithinTheLimitsLessTheSensorOffset) {
    struct Case {
        double minZ, maxZ, homeZ, startZ, travel, offset;
        double target;
    } cases[] = {
        {-100, 0, 0, 0, 200, 5, -95},   // home at the top: down, clamped, offset inside
        {-100, 0, 0, -10, 20, 5, -30},  // the travel ends first
        {0, 100, 0, 10, 50, 5, 60},     // home at the bottom: up
        {0, 100, 0, 10, 500, 5, 95},    //
        {0, 100, 50, 50, 500, 0, 0},    // home in the middle: down, to the limit
    };
    for (const Case& c : cases) {
        QorControlPrefs prefs;
        prefs.limit_min.z = c.minZ;
        prefs.limit_max.z = c.maxZ;
        prefs.home_pos.z = c.homeZ;
        prefs.auto_g54z_max_travel = c.travel;
        prefs.auto_g54z_offset = c.offset;
        const point3d target = materialProbeTarget({3, 4, c.startZ}, prefs);
        EXPECT_EQ(target.z, c.target) << c.minZ << ".." << c.maxZ << " home " << c.homeZ;
        EXPECT_EQ(target.x, 3);
        EXPECT_EQ(target.y, 4);
    }
}

TEST(MaterialTopCmd, TheTopIsTheContactPlusTheOffsetsInTheProbingDirection) {
    QorControlPrefs prefs;
    setProbePrefs(prefs);
    prefs.tool_offset[2].z = 3;
    const struct {
        int tool;
        double top;
    } cases[] = {{2, -95 - 8}, {0, -95 - 5}, {6, -95 - 5}};
    for (const auto& c : cases) {
        prefs.auto_g54z_tool = c.tool;
        EXPECT_EQ(materialTopFromContact(-95, prefs), c.top) << c.tool;
    }
    prefs.limit_min.z = 0;
    prefs.limit_max.z = 100;  // home at the bottom: the probe goes up
    EXPECT_EQ(materialTopFromContact(40, prefs), 40 + 5);
}

// What the controller was like at each probe and move: running, and the sensor output.
class ProbeWatchingController : public testsupport::RecordingController {
  public:
    bool driveMoveTo(const point3d* target, point3d* result, double speed, int input, int input2) override {
        watched.push_back(state("probe"));
        return RecordingController::driveMoveTo(target, result, speed, input, input2);
    }
    void moveTo(const point3d& target, double speed) override {
        watched.push_back(state("move"));
        RecordingController::moveTo(target, speed);
    }
    Lines watched;

  private:
    std::string state(const char* what) {
        return std::string(what) + (running ? " running" : " idle") +
               (recordingDriver().output(kSensorOutput) ? " sensor on" : " sensor off");
    }
};

class MaterialTopCmdWorker : public testing::Test {
  protected:
    MaterialTopCmdWorker() {
        setProbePrefs(*currentPrefs());
        probe_.mustHome = false;
        probe_.currentTool = 2;
        probe_.setMachinePosition(PathPoint{10, 20, 0, 0, 0, 0, 0, 0, 0});
        g_controller = &probe_;
    }
    ~MaterialTopCmdWorker() override {
        testsupport::joinLastWorker();
        g_controller = &harness_.controller();
    }
    void runProbe() {
        ASSERT_TRUE(requestThread(detectMaterialTopThread, &top_, false));
        testsupport::joinLastWorker();
    }

    testsupport::CommandHarness harness_;
    ProbeWatchingController probe_;
    double top_ = -101;  // not found
};

TEST_F(MaterialTopCmdWorker, TheSensorIsOnOnlyAroundTheProbeAndTheHeadComesBack) {
    runProbe();

    EXPECT_EQ(probe_.trace(),
              (Lines{"selectTool 0", "delay 150", "driveMoveTo 10 20 -95 8 12 12", "moveTo 10 20 0 200"}));
    EXPECT_EQ(probe_.watched, (Lines{"probe running sensor on", "move running sensor off"}));
    EXPECT_EQ(top_, -100);
    EXPECT_FALSE(probe_.running);
    EXPECT_TRUE(g_worker_finished.load());
}

TEST_F(MaterialTopCmdWorker, NoContactLeavesTheResultAndStillComesBack) {
    probe_.driveMoveSucceeds = false;

    runProbe();

    EXPECT_EQ(top_, -101);
    EXPECT_EQ(probe_.trace().back(), "moveTo 10 20 0 200");
}

TEST_F(MaterialTopCmdWorker, AStopDuringTheProbeMakesNoWayBackAndSwitchesTheSensorOff) {
    probe_.stopAfterCalls = 3;  // the probe is the third call

    runProbe();

    EXPECT_EQ(probe_.trace().back(), "driveMoveTo 10 20 -95 8 12 12");
    EXPECT_EQ(top_, -101);
    EXPECT_FALSE(probe_.recordingDriver().output(kSensorOutput));
    EXPECT_FALSE(probe_.running);
}

TEST_F(MaterialTopCmdWorker, ARunningControllerIsNotMovedAndBothMarksAreSet) {
    probe_.beginWork(probe_.running);
    g_worker_started = false;

    runProbe();

    EXPECT_TRUE(g_worker_started.load());
    EXPECT_TRUE(g_worker_finished.load());
    EXPECT_TRUE(probe_.trace().empty());
    EXPECT_EQ(top_, -101);
    probe_.endWork(probe_.running);
}

// The button inside jog mode, over the recording controller, in display units of cm.
class MaterialTopCmdGui : public jogtest::JogModeFixture {
  protected:
    void SetUp() override {
        JogModeFixture::SetUp();
        setProbePrefs(*currentPrefs());
        currentPrefs()->length_units = 10;
        currentPrefs()->cnc_coordsys[1].z = -30;
        // The full travel would end the sensor's offset above limit_min, where the top it found would
        // lie on the limit itself: not found.
        currentPrefs()->auto_g54z_max_travel = 50;
    }
    static double originZ() {
        return gtk_spin_button_get_value(GTK_SPIN_BUTTON(jogtest::jogWidget("orig1_z")));
    }
};

TEST_F(MaterialTopCmdGui, TheFoundTopIsToldOfferedAsG54ZWhenAskedAndJogModeBeginsAgain) {
    struct Case {
        bool setOrigin;
        bool touches;
        const char* message;
        double field;  // cm
    } cases[] = {
        {true, true, "Material top located at Z=-55", -5.5},
        {false, true, "Material top located at Z=-55", -3},
        {true, false, "Material top detection failed", -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        currentPrefs()->auto_g54z_set_origin = c.setOrigin;
        controller().driveMoveSucceeds = c.touches;
        controller().clearTrace();
        testsupport::DrivePromptAnswerer answerer(false);  // the please-wait comes and goes by itself
        double fieldInJog = 0;
        bool jogAgain = false;
        JogOperator jogger({[] { gtk_button_clicked(GTK_BUTTON(jogtest::jogWidget("z_auto_button"))); },
                            [&] {
                                jogAgain = jogtest::jogging();
                                fieldInJog = originZ();
                            }});

        clickJogButton();

        EXPECT_EQ(jogger.stepsRun(), 2u);
        EXPECT_TRUE(jogAgain);
        EXPECT_EQ(answerer.seen(), Lines{std::string("stop: ") + c.message});
        EXPECT_DOUBLE_EQ(fieldInJog, c.field);
        // The G54 Z waits in its field: nothing is stored before OK.
        EXPECT_EQ(currentPrefs()->cnc_coordsys[1].z, -30);
        EXPECT_FALSE(controller().running);
    }
}

TEST_F(MaterialTopCmdGui, WithoutDetectionOrDuringSlowJogTheButtonDoesNothing) {
    const std::function<void()> settings[] = {
        [] { currentPrefs()->enable_auto_g54z = false; },
        [] { currentPrefs()->enable_mode_3d = false; },
        [this] { controller().slowJog = true; },
    };
    for (const auto& apply : settings) {
        setProbePrefs(*currentPrefs());
        controller().slowJog = false;
        apply();
        bool stillJogging = false;
        JogOperator jogger({[] { gtk_button_clicked(GTK_BUTTON(jogtest::jogWidget("z_auto_button"))); },
                            [&] { stillJogging = jogtest::jogging(); }});

        clickJogButton();

        EXPECT_TRUE(stillJogging);
        for (const std::string& line : controller().trace()) {
            EXPECT_EQ(line.find("driveMoveTo"), std::string::npos) << line;
        }
    }
    controller().slowJog = false;
}

}  // namespace
