// The jog dialog's teach keys under Xvfb, sent to the real dialog in jog mode over the recording
// controller: P's position file, log line and spacing, the three-point centre, S's teach-in program,
// G's way back through the G-code prompt, the alignments with Control+L and Control+R, the angle with
// Shift+R, and a current folder where nothing can be written.
#include "tests/commands/command_test_helpers.h"
#include "tests/commands/jog_keys_fixture.h"

#include "tests/support/commands/prompt_robot.h"
#include "tests/support/gui/saved_picture.h"
#include "tests/support/temp_dir.h"

#include <cmath>
#include <filesystem>
#include <optional>

namespace {

using jogkeys::KeyOperator;
using jogkeys::tapKey;
using testsupport::PromptAnswer;
using testsupport::PromptRobot;
using testsupport::PromptStep;
using Lines = std::vector<std::string>;

// Keys are tapped on the dialog from a step that runs inside clickJogButton, and since a prompt
// can open while a key is being handled, the object that answers it is created before that call.
// Taught points are global state: P adds them and the keys that use them up free them, so the
// count is often read inside the step, right after the key. Files are read back from the harness
// folder. jogAnswering serves scripted dialogs, while ShotThenAnswer and PromptMoment poll on GLib
// timers for what must be seen while a dialog is up.
class TeachInGui : public jogkeys::JogKeysFixture {
  protected:
    void SetUp() override {
        JogKeysFixture::SetUp();
        currentPrefs()->manual_speed = 200;  // mm/s: F12000 in the G line
    }
    std::string file(const char* name) const { return testsupport::readFile(harness_.folder() + "/" + name); }
    // P at each point in turn.
    void teachAt(const std::vector<point3d>& points) {
        // Just x and y reach the head; a point's z is ignored.
        for (const point3d& p : points) {
            headAt(p.x, p.y);
            tapKey(GDK_p);
        }
    }
    // Runs the step in jog mode with the operator answering as scripted; the transcript.
    Lines jogAnswering(std::function<void()> step, std::vector<PromptStep> script) {
        // The robot has to be in place before jog mode starts. An empty script with an empty
        // transcript means that no dialog came up, and done() catches an answer that was never
        // used.
        PromptRobot robot(std::move(script));
        KeyOperator jogger(std::move(step));
        clickJogButton();
        EXPECT_TRUE(jogger.ran());
        EXPECT_TRUE(robot.done());
        return robot.transcript();
    }
};

// The centre of the circle through a, b and c, in closed form.
point3d circumcentre(const point3d& a, const point3d& b, const point3d& c) {
    // d is four times the triangle's signed area, and a2, b2 and c2 are squared distances from
    // zero. For (0, 0), (10, 0), (0, 10): d = 200, b2 = c2 = 100, and both coordinates come to
    // 1000 / 200 = 5. Points in a line make d zero and the result not finite, so it may not be
    // compared for them.
    const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
    return {(a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d,
            (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d, 0};
}

TEST_F(TeachInGui, PWritesThePositionAndTakesPointsAtLeastTenApart) {
    std::vector<std::string> statuses;
    std::vector<int> counts;
    auto note = [&] {
        statuses.push_back(statusText());
        counts.push_back(taughtPointCount());
    };
    KeyOperator jogger([&] {
        headAt(12.5, -5, 3, 90, -45.25, 1000.125);
        tapKey(GDK_P);
        note();
        headAt(18.5, 2);  // 9.2 from the first point
        tapKey(GDK_p);
        note();
        // The position file follows P even when the point is too near to be taken.
        EXPECT_EQ(file(kJogPositionFile).substr(0, 18), "#200=0018.500 (X)\n");
        headAt(22.5, -5);  // 10 from the first point
        tapKey(GDK_p);
        note();
    });

    clickJogButton();

    EXPECT_TRUE(jogger.ran());
    EXPECT_EQ(statuses, (Lines{"Jog 1 Point", "Jog 1 Point", "Jog 2 Point"}));
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 2}));
    // The file holds the last position alone, overwritten by each P, with numbers zero-padded to
    // eight characters including the sign.
    EXPECT_EQ(file(kJogPositionFile),
              "#200=0022.500 (X)\n#201=-005.000 (Y)\n#202=0000.000 (Z)\n"
              "#203=0000.000 (A)\n#204=0000.000 (B)\n#205=0000.000 (C)\n");
    EXPECT_NE(log_.text().find("JOG X0012.500 Y-005.000 Z0003.000 A0090.000 B-045.250 C1000.125\n"),
              std::string::npos);
    EXPECT_NE(log_.text().find("JOG X0018.500 Y0002.000 Z0000.000"), std::string::npos);
    EXPECT_EQ(g_last_taught_point.x, 22.5);
    EXPECT_EQ(g_last_taught_point.y, -5);
    // The kept point has Z 1 although the head stood at Z 0; the line that G offers carries this Z
    // too.
    EXPECT_EQ(g_last_taught_point.z, 1);
}

// Once its question is on screen: its picture, then the operator's answer.
class ShotThenAnswer {
  public:
    // The timer fires from the main loop, also while the question waits inside its own loop, and
    // gets this object's address, so the object must not be copied.
    ShotThenAnswer(std::string path, PromptAnswer answer)
        : path_(std::move(path)), answer_(answer), source_(g_timeout_add(10, tick, this)) {}
    ~ShotThenAnswer() {
        if (source_) {
            g_source_remove(source_);
        }
    }
    ShotThenAnswer(const ShotThenAnswer&) = delete;
    ShotThenAnswer& operator=(const ShotThenAnswer&) = delete;
    Lines transcript() const { return robot_ ? robot_->transcript() : Lines{}; }

  private:
    static gboolean tick(gpointer data) {
        auto* self = static_cast<ShotThenAnswer*>(data);
        if (!onScreen(g_question_dialog)) {
            return TRUE;
        }
        EXPECT_TRUE(testsupport::savePicture(g_question_dialog, self->path_));
        // The robot starts only after the picture is saved; started earlier it could close the
        // question first.
        self->robot_.emplace(std::vector<PromptStep>{{"question_dialog", self->answer_}});
        // Returning FALSE makes GLib remove the source, so the id is cleared to keep the
        // destructor from removing it a second time.
        self->source_ = 0;
        return FALSE;
    }

    std::string path_;
    PromptAnswer answer_;
    std::optional<PromptRobot> robot_;
    guint source_;
};

TEST_F(TeachInGui, TheThirdPointAsksForTheCentreAndSetsTheWorkOrigin) {
    const std::string shot = testsupport::artifactPath("cmd_teach_in_centre.png");
    std::filesystem::remove(shot);
    // The Z of 12.5 is there to show that the centre replaces X and Y and leaves Z alone.
    currentPrefs()->cnc_coordsys[1] = {-7, -8, 12.5};
    const std::vector<point3d> points = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    ShotThenAnswer answer(shot, PromptAnswer::Yes);
    double fieldX = 0;
    bool jogWentOn = false;
    KeyOperator jogger([&] {
        teachAt(points);
        fieldX = gtk_spin_button_get_value(GTK_SPIN_BUTTON(jogtest::jogWidget("orig1_x")));
        jogWentOn = jogtest::jogging();
    });

    clickJogButton();

    EXPECT_TRUE(jogger.ran());
    EXPECT_TRUE(jogWentOn);
    EXPECT_EQ(taughtPointCount(), 0);
    EXPECT_EQ(answer.transcript(),
              Lines{"question_dialog \"Apply 3Point center (X0005.000 Y0005.000) ?\" [question] -> yes"});
    const point3d expected = circumcentre(points[0], points[1], points[2]);
    EXPECT_NEAR(currentPrefs()->cnc_coordsys[1].x, expected.x, 1e-9);
    EXPECT_NEAR(currentPrefs()->cnc_coordsys[1].y, expected.y, 1e-9);
    EXPECT_EQ(currentPrefs()->cnc_coordsys[1].z, 12.5);
    EXPECT_NEAR(fieldX, 5, 1e-9);
    // The origin changes in memory; applying the centre saves no preferences file.
    EXPECT_FALSE(std::filesystem::exists(harness_.folder() + "/qorcontrol.rc"));
    EXPECT_TRUE(std::filesystem::exists(shot));
}

// The operator's answer and the points decide; the points are freed whatever happens.
TEST_F(TeachInGui, TheCentreIsRefusedDeclinedOrAppliedToTheDefaultOrigin) {
    // The three points decide whether a question or an error comes up; a question keeps jog mode
    // going whatever the answer, the errors end it. The points (0, 0), (20, 0), (0, -20) have
    // their centre at (10, -10), which is refused as outside the limits.
    struct Case {
        const char* name;
        std::vector<point3d> points;
        int coordsys;
        PromptStep answer;
        Lines transcript;
        bool applied;
        bool jogGoesOn;
    } cases[] = {
        {"odd triangle, G56",
         {{100.25, 40.5, 0}, {260.75, 95.125, 0}, {180.5, 310, 0}},
         3,
         {"question_dialog", PromptAnswer::Yes},
         {"question_dialog \"Apply 3Point center (X0144.336 Y0174.071) ?\" [question] -> yes"},
         true,
         true},
        {"declined",
         {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}},
         0,
         {"question_dialog", PromptAnswer::No},
         {"question_dialog \"Apply 3Point center (X0005.000 Y0005.000) ?\" [question] -> no"},
         false,
         true},
        // Kept as it is: a question closed without an answer applies the centre.
        {"closed",
         {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}},
         0,
         {"question_dialog", PromptAnswer::Close},
         {"question_dialog \"Apply 3Point center (X0005.000 Y0005.000) ?\" [question] -> close"},
         true,
         true},
        {"in a line",
         {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}},
         0,
         {"message_dialog", PromptAnswer::Ok},
         {"message_dialog \"Cannot calculate 3Point center\" [stop] -> ok"},
         false,
         false},
        {"beyond the limits",
         {{0, 0, 0}, {20, 0, 0}, {0, -20, 0}},
         0,
         {"message_dialog", PromptAnswer::Ok},
         {"message_dialog \"Error: 3Point center outside limits!\" [stop] -> ok"},
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        currentPrefs()->default_coordsys = c.coordsys;
        // Coordinate system 0 in the preferences is the default and lands in entry 1, G54; 3 is
        // G56 and is used as it stands.
        const int system = c.coordsys == 0 ? 1 : c.coordsys;
        currentPrefs()->cnc_coordsys[system] = {-7, -8, 0};
        bool wentOn = false;
        const Lines transcript = jogAnswering(
            [&] {
                teachAt(c.points);
                wentOn = jogtest::jogging();
            },
            {c.answer});

        EXPECT_EQ(transcript, c.transcript);
        EXPECT_EQ(wentOn, c.jogGoesOn);
        EXPECT_EQ(taughtPointCount(), 0);
        const point3d centre = circumcentre(c.points[0], c.points[1], c.points[2]);
        const point3d origin = currentPrefs()->cnc_coordsys[system];
        if (c.applied) {
            EXPECT_NEAR(origin.x, centre.x, 1e-9);
            EXPECT_NEAR(origin.y, centre.y, 1e-9);
        } else {
            EXPECT_EQ(origin.x, -7);
            EXPECT_EQ(origin.y, -8);
        }
    }
}

TEST_F(TeachInGui, SAndLowerSAppendRapidAndFeedMoves) {
    // An existing line shows that S appends to the program instead of replacing it.
    ASSERT_TRUE(testsupport::writeFile(harness_.folder() + "/" + kTeachingFile, "G0 X1\n"));
    std::string status;
    KeyOperator jogger([&] {
        headAt(12.5, -5, 3, 90, 0, -30);
        tapKey(GDK_S);
        status = statusText();
        headAt(1500, 1000.25, -20.25);
        tapKey(GDK_s);
    });

    clickJogButton();

    EXPECT_TRUE(jogger.ran());
    EXPECT_EQ(status, "Add Teaching Point");
    EXPECT_EQ(file(kTeachingFile),
              "G0 X1\n"
              "G0 X0012.500 Y-005.000 Z0003.000 A0090.000 B0000.000 C-030.000\n"
              "G1 X1500.000 Y1000.250 Z-020.250 A0000.000 B0000.000 C0000.000\n");
    EXPECT_EQ(taughtPointCount(), 0);
}

// Notes, once the G-code prompt is on screen, whether jog mode had ended by then.
class PromptMoment {
  public:
    PromptMoment() : source_(g_timeout_add(5, tick, this)) {}
    // tick keeps returning TRUE, so the timer is alive until here and has to be removed before the
    // object goes.
    ~PromptMoment() { g_source_remove(source_); }
    PromptMoment(const PromptMoment&) = delete;
    PromptMoment& operator=(const PromptMoment&) = delete;

    bool seen = false;
    bool jogEnded = false;

  private:
    static gboolean tick(gpointer data) {
        auto* self = static_cast<PromptMoment*>(data);
        // The first sighting counts: jog mode must already be over when the prompt appears, and
        // later ticks may not overwrite what was seen then.
        if (!self->seen && onScreen(g_value_dialog)) {
            self->seen = true;
            self->jogEnded = !GTK_WIDGET_VISIBLE(g_jog_dialog) && !g_controller->running;
        }
        return TRUE;
    }
    guint source_;
};

TEST_F(TeachInGui, GOffersTheLineBackToTheLastPointOnceJogModeHasEnded) {
    const std::string prompt = "value_dialog \"Please enter a GCode command ?\" ";
    // With a tool the line starts with its change and M3 M10, without one it is the bare G1 move.
    // The head at (18.5, 2) is 9.2 from the taught (12.5, -5), below the 10 needed for an offer,
    // so no prompt comes.
    struct Case {
        const char* name;
        int tool;
        bool taught;
        point3d head;
        Lines transcript;
    } cases[] = {
        {"tool 2", 2, true, {100, 50, 0}, {prompt + "[T2M6 M3 M10 G1X12.500Y-5.000Z1.000F12000] -> cancel"}},
        {"no tool", 0, true, {100, 50, 0}, {prompt + "[G1X12.500Y-5.000Z1.000F12000] -> cancel"}},
        {"no point yet", 2, false, {100, 50, 0}, {}},
        {"within 10", 2, true, {18.5, 2, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Teaching state carries over from one case to the next, and the case without a point has
        // to start with none.
        forgetTeaching();
        PromptMoment moment;
        int countBeforeG = -1;
        bool wentOn = false;
        const std::vector<PromptStep> script =
            c.transcript.empty() ? std::vector<PromptStep>{}
                                 : std::vector<PromptStep>{{"value_dialog", PromptAnswer::Cancel}};
        const Lines transcript = jogAnswering(
            [&] {
                if (c.taught) {
                    teachAt({{12.5, -5, 0}});
                }
                controller().currentTool = c.tool;
                headAt(c.head.x, c.head.y);
                countBeforeG = taughtPointCount();
                tapKey(GDK_G);
                wentOn = jogtest::jogging();
            },
            script);

        EXPECT_EQ(transcript, c.transcript);
        const bool offered = !c.transcript.empty();
        EXPECT_EQ(moment.seen, offered);
        EXPECT_EQ(moment.jogEnded, offered);
        EXPECT_EQ(wentOn, !offered);
        EXPECT_EQ(countBeforeG, c.taught ? 1 : 0);
        EXPECT_EQ(taughtPointCount(), offered ? 0 : countBeforeG);
    }
}

TEST_F(TeachInGui, ControlRTurnsTheWorkpieceAboutTheOriginTowardTheHead) {
    const std::string question = "question_dialog \"Apply Workpiece Rotation (";
    // The angle is that of the line from the origin to the head, or from the taught point to the
    // head when there is one, while the turn is about the origin either way. From (10, 20) to
    // (110, 30) that is atan(10 / 100) = 5.711 degrees; with 15 typed for X, atan(10 / 95) =
    // 6.009. Two taught points bring no question, nor does a head 7.1 from the origin.
    struct Case {
        const char* name;
        int coordsys;
        double typedX;  // into the origin's X field; NaN: as the preferences fill it
        std::vector<point3d> taught;
        point3d head;
        Lines transcript;
    } cases[] = {
        {"no point",
         0,
         NAN,
         {},
         {110, 30, 0},
         {question + "G54 Origin):  5.711Deg. over X0010.000 Y0020.000 ?\" [question] -> no"}},
        {"typed origin",
         1,
         15,
         {},
         {110, 30, 0},
         {question + "G54 Origin):  6.009Deg. over X0015.000 Y0020.000 ?\" [question] -> no"}},
        {"one point",
         0,
         NAN,
         {{50, 50, 0}},
         {150, 60, 0},
         {question + "2 Points / G54 Center):  5.711Deg. over X0010.000 Y0020.000 ?\" [question] -> no"}},
        {"G55",
         2,
         NAN,
         {},
         {400, 160, 0},
         {question + "G55 Origin):  5.711Deg. over X0300.000 Y0150.000 ?\" [question] -> no"}},
        {"two points", 0, NAN, {{50, 50, 0}, {150, 50, 0}}, {300, 60, 0}, {}},
        {"head at the origin", 0, NAN, {}, {15, 25, 0}, {}},
    };
    currentPrefs()->cnc_coordsys[1] = {10, 20, 0};
    currentPrefs()->cnc_coordsys[2] = {300, 150, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        currentPrefs()->default_coordsys = c.coordsys;
        // No is the answer throughout, so no rotation is applied and the next case starts from the
        // same origins.
        const std::vector<PromptStep> script =
            c.transcript.empty() ? std::vector<PromptStep>{}
                                 : std::vector<PromptStep>{{"question_dialog", PromptAnswer::No}};
        int countAfter = -1;
        const Lines transcript = jogAnswering(
            [&] {
                teachAt(c.taught);
                // Typed after jog mode has begun, because entry fills the field from the
                // preferences. A NaN differs even from itself, so isnan does the test.
                if (!std::isnan(c.typedX)) {
                    gtk_spin_button_set_value(GTK_SPIN_BUTTON(jogtest::jogWidget("orig1_x")), c.typedX);
                }
                headAt(c.head.x, c.head.y);
                tapKey(GDK_r, GDK_CONTROL_MASK);
                countAfter = taughtPointCount();
            },
            script);

        EXPECT_EQ(transcript, c.transcript);
        // Asking frees the points even though the answer is No; without a question they stay.
        EXPECT_EQ(countAfter, c.transcript.empty() ? int(c.taught.size()) : 0);
    }
}

TEST_F(TeachInGui, ControlLTurnsTheWorkpieceAboutTheCornerOfAnLShape) {
    // The second point and the head give one leg of the L, and the corner is the foot of the
    // perpendicular from the first point. From (50, 20) to (300, 30) the slope is 10 / 250, 2.291
    // degrees, and the foot from (10, 200) is (17.252, 18.690). The head at (90, 21.6) lies on the
    // same line but about 73 from that corner, under the 100 required.
    struct Case {
        const char* name;
        std::vector<point3d> taught;
        point3d head;
        Lines transcript;
    } cases[] = {
        {"two points",
         {{10, 200, 0}, {50, 20, 0}},
         {300, 30, 0},
         {"question_dialog \"Apply Workpiece Rotation (3 Points L Shape ):  2.291Deg. over X0017.252 "
          "Y0018.690 ?\" "
          "[question] -> no"}},
        {"one point", {{10, 200, 0}}, {300, 30, 0}, {}},
        {"corner within 100", {{10, 200, 0}, {50, 20, 0}}, {90, 21.6, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PromptStep> script =
            c.transcript.empty() ? std::vector<PromptStep>{}
                                 : std::vector<PromptStep>{{"question_dialog", PromptAnswer::No}};
        int countAfter = -1;
        const Lines transcript = jogAnswering(
            [&] {
                teachAt(c.taught);
                headAt(c.head.x, c.head.y);
                tapKey(GDK_l, GDK_CONTROL_MASK);
                countAfter = taughtPointCount();
            },
            script);

        EXPECT_EQ(transcript, c.transcript);
        // Two points are freed even when the corner is too close; one stays.
        EXPECT_EQ(countAfter, c.taught.size() == 2 ? 0 : 1);
    }
}

TEST_F(TeachInGui, ShiftRCloserThanOneHundredShowsNothingAndFreesThePoint) {
    std::string status;
    int countAfter = -1;
    const Lines transcript = jogAnswering(
        [&] {
            teachAt({{20, 20, 0}});
            headAt(90, 20);
            tapKey(GDK_R, GDK_SHIFT_MASK);
            status = statusText();
            countAfter = taughtPointCount();
        },
        {});

    EXPECT_EQ(transcript, Lines{});
    // P had put "Jog 1 Point" there, so an empty status means that Shift+R cleared it.
    EXPECT_EQ(status, "");
    EXPECT_EQ(countAfter, 0);
}

// The current folder is gone: P and S write nothing and say nothing; P still takes its point and jog
// mode goes on.
TEST_F(TeachInGui, AFolderWhereNothingCanBeWrittenIsPassedOverInSilence) {
    const std::string gone = harness_.folder() + "/gone";
    std::filesystem::create_directories(gone);
    std::string status;
    int count = -1;
    bool wentOn = false;
    const Lines transcript = jogAnswering(
        [&] {
            // The process enters the folder before removing it. Its current directory then has no
            // name, and creating a file there fails, even for root, whom a write-protected folder
            // would not stop.
            std::filesystem::current_path(gone);
            std::filesystem::remove(gone);
            headAt(12.5, -5);
            tapKey(GDK_P);
            count = taughtPointCount();
            tapKey(GDK_S);
            // Still P's text: S did not report "Add Teaching Point" for a line it could not write.
            status = statusText();
            wentOn = jogtest::jogging();
            std::filesystem::current_path(harness_.folder());
        },
        {});

    EXPECT_EQ(transcript, Lines{});
    EXPECT_EQ(count, 1);
    EXPECT_EQ(status, "Jog 1 Point");
    EXPECT_TRUE(wentOn);
    EXPECT_NE(log_.text().find("JOG X0012.500 Y-005.000"), std::string::npos);
}

}  // namespace
