// The jog dialog's work origins on the real dialog under Xvfb: the 36 buttons that take the head's
// (or the tool tip's) position into the fields, their refusals, and OK, which stores, saves and moves
// the loaded job; Cancel leaves everything as it was.
#include "commands/work_origins.h"

#include "commands/tcp_jog.h"
#include "config/prefs_paths.h"
#include "geometry/angles.h"
#include "jobs/job.h"
#include "tests/commands/jog_mode_fixture.h"
#include "tests/commands/tcp_jog_fixture.h"
#include "tests/support/commands/prompt_robot.h"

#include <filesystem>
#include <memory>

namespace {

using jogtest::JogOperator;
using jogtest::jogWidget;
using testsupport::PromptAnswer;
using testsupport::PromptRobot;

// The tests script a JogOperator with steps, then call clickJogButton(), which returns once those
// steps have run on the open dialog. Steps copy field values into locals and the checks follow
// after the click. Preferences, the current job and the jog chain are reached through free
// functions, so SetUp and TearDown bring the saved file, the job and the chain back to a known
// start.
class WorkOriginButtonsGui : public jogtest::JogModeFixture {
  protected:
    void SetUp() override {
        JogModeFixture::SetUp();
        // saved() only asks whether this file exists, so one left by an earlier test would pass
        // for a save.
        std::filesystem::remove(prefsFilePath());
    }
    void TearDown() override {
        JogModeFixture::TearDown();
        // The job and the chain live outside the fixture; left set, they would carry over into the
        // next test.
        setCurrentJob(nullptr);
        tcptest::setJogTcpChain(nullptr, 0);
    }
    static double field(const std::string& name) {
        return gtk_spin_button_get_value(GTK_SPIN_BUTTON(jogWidget(name.c_str())));
    }
    static void setField(const std::string& name, double value) {
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(jogWidget(name.c_str())), value);
    }
    static void click(const char* button) { gtk_button_clicked(GTK_BUTTON(jogWidget(button))); }
    // The angle is given in degrees and stored in radians; coordinates not named here keep their
    // resting values.
    void headAt(double x, double y, double z, double aDegrees = 0) {
        PathPoint p = restingPathPoint();
        p.x = x, p.y = y, p.z = z, p.a = radians(aDegrees);
        controller().setMachinePosition(p);
    }
    // A drawing with one line on G54, loaded.
    static Polyline* loadJob() {
        auto job = std::make_shared<Job>();
        // The line starts at X 0, so after OK points[0].x is itself the distance the job was
        // moved.
        const point3d points[] = {{0, 0, -2}, {50, 0, -2}};
        auto* line = new Polyline(2, points);
        job->addPolyline(line, 1, 50, 0, 1);
        // Cleared last, so that a true flag after the dialog comes from OK and not from building
        // the job.
        job->changed = false;
        setCurrentJob(job);
        return line;
    }
    static bool saved() { return std::filesystem::exists(prefsFilePath()); }
};

// The letter picks the axes: g takes all three, x, y and z one each, m and n the middle between
// head and field in X or Y. For button_n59 that is (50 + 10) / 2 = 30 in Y. The number picks the
// system, with G54 in the orig1_ fields up to G59 in orig6_.
TEST_F(WorkOriginButtonsGui, EachLetterTakesItsAxesOfThePosition) {
    const struct Case {
        const char* button;
        const char* system;  // the fields' prefix
        point3d before;      // the fields, mm
        point3d after;
    } cases[] = {
        {"button_m55", "orig2_", {40, 7, 8}, {70, 7, 8}},  // the middle of the head's X 100 and 40
        {"button_n59", "orig6_", {1, 10, 2}, {1, 30, 2}}, {"button_g54", "orig1_", {1, 2, 3}, {100, 50, -20}},
        {"button_x56", "orig3_", {1, 2, 3}, {100, 2, 3}}, {"button_y57", "orig4_", {1, 2, 3}, {1, 50, 3}},
        {"button_z58", "orig5_", {1, 2, 3}, {1, 2, -20}},
    };
    headAt(100, 50, -20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const std::string prefix = c.system;
        point3d after{};
        JogOperator jogger({[&] {
            // All three fields get a value unlike the head's, so an axis the button should leave
            // alone shows up if it is overwritten.
            setField(prefix + "x", c.before.x);
            setField(prefix + "y", c.before.y);
            setField(prefix + "z", c.before.z);
            click(c.button);
            after = {field(prefix + "x"), field(prefix + "y"), field(prefix + "z")};
        }});
        clickJogButton();
        EXPECT_DOUBLE_EQ(after.x, c.after.x);
        EXPECT_DOUBLE_EQ(after.y, c.after.y);
        EXPECT_DOUBLE_EQ(after.z, c.after.z);
    }
    // Index 2 is G55, whose X field the first case brought to 70; no step clicked OK, so the
    // preference is still 0.
    EXPECT_EQ(currentPrefs()->cnc_coordsys[2].x, 0);  // only OK stores
}

TEST_F(WorkOriginButtonsGui, WithTcpJogOnTheButtonsTakeTheToolTip) {
    tcptest::writeTiltingHead(harness_.folder(), 1);
    controller().tools[1].offset.z = tcptest::kToolLength;
    headAt(100, 50, -20, 90);
    point3d taken{};
    JogOperator jogger({[&] {
        // The toggle has to be on before the click: without it the same button takes the head's
        // own X of 100, as the test above shows.
        jogtest::setActive("tcp_togglebutton");
        click("button_g54");
        taken = {field("orig1_x"), field("orig1_y"), field("orig1_z")};
    }});
    clickJogButton();
    // A at 90 degrees swings the tool, hanging 100 below the pivot, out along +X.
    EXPECT_NEAR(taken.x, 200, 1e-3);
    EXPECT_NEAR(taken.y, 50, 1e-3);
    // Swung level, the tool ends at the pivot's height, so Z stays -20; hanging straight down it
    // would end at -120.
    EXPECT_NEAR(taken.z, -20, 1e-3);
}

TEST_F(WorkOriginButtonsGui, CancelLeavesThePreferencesAndTheirFile) {
    currentPrefs()->cnc_coordsys[1] = {11, 22, 33};
    headAt(100, 50, -20);
    double taken = 0, shownAgain = 0;
    {
        // The inner block ends this operator before the second one is scripted for the next
        // opening of the dialog.
        JogOperator first({[&] {
            click("button_g54");
            taken = field("orig1_x");
            click("cancelbutton5");
        }});
        clickJogButton();
    }
    // The second opening reads the field as filled from the preferences: 11 again, not the 100
    // taken and then cancelled.
    JogOperator second({[&] { shownAgain = field("orig1_x"); }});
    clickJogButton();
    // Shows that the button did change the field, without which the unchanged preference would
    // prove nothing about Cancel.
    EXPECT_EQ(taken, 100);
    EXPECT_EQ(currentPrefs()->cnc_coordsys[1].x, 11);
    EXPECT_EQ(shownAgain, 11);
    EXPECT_FALSE(saved());
}

// Saving and moving are decided separately: a shift too small to be worth a save still moves the
// job. Fields are in display units and preferences in mm, so 1 typed with length_units 25.4 is
// stored as 25.4.
TEST_F(WorkOriginButtonsGui, OkStoresTheFieldsSavesWhenTheyMovedAndMovesTheJob) {
    const struct Case {
        const char* name;
        double lengthUnits;
        double stored;  // G54 X before, mm
        double typed;   // into orig1_x, display units; NAN: left as shown
        double expected;
        bool saves;
        bool moves;
    } cases[] = {
        {"moved", 1, 0, 12.5, 12.5, true, true},
        {"inches", 25.4, 0, 1, 25.4, true, true},
        // The field shows three decimals, so OK stores 10: less than 1e-6 off, but not the same bits.
        {"below the threshold", 1, 10.0000004, NAN, 10, false, true},
        {"unchanged", 1, 10, NAN, 10, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed for each case, since the file written by the case before would count as this
        // one's save.
        std::filesystem::remove(prefsFilePath());
        currentPrefs()->length_units = c.lengthUnits;
        currentPrefs()->cnc_coordsys[1] = {c.stored, 0, 0};
        Polyline* line = loadJob();
        JogOperator jogger({[&] {
            if (!std::isnan(c.typed)) {
                setField("orig1_x", c.typed);
            }
            click("okbutton5");
        }});
        clickJogButton();
        EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_jog_dialog));
        EXPECT_DOUBLE_EQ(currentPrefs()->cnc_coordsys[1].x, c.expected);
        EXPECT_EQ(saved(), c.saves);
        EXPECT_EQ(line->points[0].x != 0, c.moves);
        // In the case below the threshold the shift is 10 - 10.0000004 = -4e-7, which the 1e-12
        // tolerance still tells from no move at all.
        EXPECT_NEAR(line->points[0].x, c.expected - c.stored, 1e-12);
        // Holds for the unchanged case too: OK marks the job as changed even when nothing was
        // shifted.
        EXPECT_TRUE(currentJob()->changed);
    }
}

TEST_F(WorkOriginButtonsGui, AnotherToolChosenOrABadNameTakesNothing) {
    headAt(100, 50, -20);
    PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
    double afterRefusal = -1;
    {
        // The refusal is checked with a field value of 5, unlike the head's X of 100, so a
        // position taken in spite of the message would show.
        JogOperator refused({[&] {
            setField("orig1_x", 5);
            jogtest::setActive("tool2_radiobutton");
            click("button_g54");
            afterRefusal = field("orig1_x");
        }});
        clickJogButton();
    }
    EXPECT_EQ(robot.transcript(), std::vector<std::string>{
                                      "message_dialog \"Please activate the selected tool !\" [info] -> ok"});
    EXPECT_EQ(afterRefusal, 5);

    std::vector<double> afterBadNames;
    JogOperator badNames({[&] {
        setField("orig1_x", 5);
        for (const char* name : {"button_q", "button_g60", "button_w54"}) {
            GtkWidget* stray = gtk_button_new();
            gtk_widget_set_name(stray, name);
            // The handler goes by the widget's name, so a loose button with a made-up name is
            // passed to it directly; the dialog has no need to contain such a button.
            on_origin_button_clicked(GTK_BUTTON(stray), nullptr);
            gtk_widget_destroy(stray);
            afterBadNames.push_back(field("orig1_x"));
        }
    }});
    clickJogButton();
    EXPECT_EQ(afterBadNames, (std::vector<double>{5, 5, 5}));
    EXPECT_NE(log_.text().find("Error: button name = 'button_q'\n"), std::string::npos);
    // A well-formed name with a system number out of range is passed over without a log line,
    // unlike button_q, which is reported.
    EXPECT_EQ(log_.text().find("button_g60"), std::string::npos);
}

}  // namespace
