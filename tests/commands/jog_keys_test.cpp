// The jog dialog's axis keys under Xvfb, sent to the real dialog in jog mode over the recording
// controller: the key table in every view orientation, the axis shown in red, auto-repeat in step
// mode, the stop between two directions, and a key that is not the dialog's.
#include "tests/commands/jog_keys_fixture.h"

#include "platform/clock.h"

#include <mutex>

namespace {

using jogkeys::KeyOperator;
using jogkeys::pressKey;
using jogkeys::releaseKey;
using jogtest::setActive;

using Command = std::vector<double>;  // X Y Z A B C F S of the controller's jog command

class JogKeysGui : public jogkeys::JogKeysFixture {};

bool shownRed(const char* field) {
    const GdkColor colour = gtk_widget_get_style(jogtest::jogWidget(field))->base[GTK_STATE_NORMAL];
    return colour.red == 65535 && colour.green == 0 && colour.blue == 0;
}

TEST_F(JogKeysGui, AxisKeysMoveLikeTheButtonsOnScreen) {
    struct Case {
        const char* name;
        guint key;
        bool rotateView, mirrorX, mirrorZ;
        Command pressed;
        char axis;
        const char* field;
    } cases[] = {
        {"Right", GDK_Right, false, false, false, {1, 0, 0, 0, 0, 0, 0, 0}, 'X', "curr_x"},
        {"Right, rotated", GDK_Right, true, false, false, {-1, 0, 0, 0, 0, 0, 0, 0}, 'X', "curr_x"},
        {"Right, rotated and mirrored",
         GDK_Right,
         true,
         true,
         false,
         {1, 0, 0, 0, 0, 0, 0, 0},
         'X',
         "curr_x"},
        {"X", GDK_X, false, false, false, {1, 0, 0, 0, 0, 0, 0, 0}, 'X', "curr_x"},
        {"x", GDK_x, false, false, false, {-1, 0, 0, 0, 0, 0, 0, 0}, 'X', "curr_x"},
        {"KP_8", GDK_KP_8, false, false, false, {0, 1, 0, 0, 0, 0, 0, 0}, 'Y', "curr_y"},
        {"KP_8, rotated", GDK_KP_8, true, false, false, {0, -1, 0, 0, 0, 0, 0, 0}, 'Y', "curr_y"},
        {"Page_Down", GDK_Page_Down, false, false, false, {0, 0, -1, 0, 0, 0, 0, 0}, 'Z', "curr_z"},
        {"Page_Down, Z mirrored", GDK_Page_Down, false, false, true, {0, 0, 1, 0, 0, 0, 0, 0}, 'Z', "curr_z"},
        {"A, all turned", GDK_A, true, true, true, {0, 0, 0, 1, 0, 0, 0, 0}, 'A', "curr_a"},
        {"KP_Subtract", GDK_KP_Subtract, false, false, false, {0, 0, 0, -1, 0, 0, 0, 0}, 'A', "curr_a"},
        {"Insert", GDK_Insert, false, false, false, {0, 0, 0, 0, 1, 0, 0, 0}, 'B', "curr_b"},
        {"Delete", GDK_Delete, false, false, false, {0, 0, 0, 0, -1, 0, 0, 0}, 'B', "curr_b"},
        {"Home", GDK_Home, false, false, false, {0, 0, 0, 0, 0, 1, 0, 0}, 'C', "curr_c"},
        {"KP_1", GDK_KP_1, false, false, false, {0, 0, 0, 0, 0, -1, 0, 0}, 'C', "curr_c"},
    };
    KeyOperator jogger([&] {
        jogtest::awaitDialogFocus();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            currentPrefs()->rotate_view = c.rotateView;
            currentPrefs()->mirror_x = c.mirrorX;
            currentPrefs()->mirror_z = c.mirrorZ;
            pressKey(c.key);
            EXPECT_EQ(command(), c.pressed);
            EXPECT_EQ(g_jog_key_axis, c.axis);
            EXPECT_TRUE(shownRed(c.field));
            releaseKey(c.key);
            EXPECT_EQ(command(), Command(8, 0));
            EXPECT_EQ(g_jog_key_axis, ' ');
        }
    });

    clickJogButton();

    EXPECT_TRUE(jogger.ran());
}

// Escape is no key of the jog's: it keeps its ordinary meaning, closing the dialog, which ends jog
// mode; the machine is sent nothing.
TEST_F(JogKeysGui, EscapeIsLeftToTheDialog) {
    Command before;
    bool jogWentOn = true;
    KeyOperator jogger([&] {
        jogtest::awaitDialogFocus();
        pressKey(GDK_Right);
        before = command();
        pressKey(GDK_Escape);
        EXPECT_EQ(command(), before);
        jogWentOn = GTK_WIDGET_VISIBLE(g_jog_dialog);
    });

    clickJogButton();

    EXPECT_TRUE(jogger.ran());
    EXPECT_EQ(before, (Command{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(jogWentOn);
}

// A held key repeats its press; with a step selected only a new press after a release moves again.
// The controller clears a step's directions once the step is done, as the test does here; a release
// leaves the step to run to its end.
TEST_F(JogKeysGui, AutoRepeatInStepModeIssuesOneStepPerPress) {
    const std::string step = "jog 1 0 0 0 0 0 1 0", done = "jog 0 0 0 0 0 0 1 0";
    std::vector<Command> afterRepeats;
    Command afterRelease;
    KeyOperator jogger([&] {
        setActive("jog_1000micron_radiobutton");
        jogtest::awaitDialogFocus();
        pressKey(GDK_Right);
        EXPECT_TRUE(jogSaw(step));
        PathPoint stepDone = controller().seekTarget();
        stepDone.x = 0;
        controller().setSeekTarget(stepDone);
        EXPECT_TRUE(jogSaw(done));
        for (int repeat = 0; repeat < 4; ++repeat) {
            pressKey(GDK_Right);
            afterRepeats.push_back(command());
        }
        releaseKey(GDK_Right);
        pressKey(GDK_Right);
        EXPECT_TRUE(jogSaw(step));
        releaseKey(GDK_Right);
        afterRelease = command();
    });

    clickJogButton();

    EXPECT_TRUE(jogger.ran());
    EXPECT_EQ(afterRepeats, std::vector<Command>(4, Command{0, 0, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(afterRelease, (Command{1, 0, 0, 0, 0, 0, 1, 0}));
    const std::vector<std::string> commands = controller().jogCommands();
    const auto first = std::find(commands.begin(), commands.end(), step);
    EXPECT_EQ(std::vector<std::string>(first, commands.end()), (std::vector<std::string>{step, done, step}));
}

// The clock in use for one test: real time, and the controller's jog command as it stood at each
// pause, so the test sees whether the machine stood still while the pause lasted.
class PauseWatchingClock : public platform::MonotonicClock {
  public:
    struct Pause {
        double milliseconds;
        Command command;
        bool operator==(const Pause& other) const {
            return milliseconds == other.milliseconds && command == other.command;
        }
    };
    PauseWatchingClock() : previous_(platform::installClock(this)) {}
    ~PauseWatchingClock() override { platform::installClock(previous_); }
    PauseWatchingClock(const PauseWatchingClock&) = delete;
    PauseWatchingClock& operator=(const PauseWatchingClock&) = delete;

    void sleep(double milliseconds) override {
        const PathPoint p = g_controller->seekTarget();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pauses_.push_back({milliseconds, {p.x, p.y, p.z, p.a, p.b, p.c, p.f, p.s}});
        }
        MonotonicClock::sleep(milliseconds);
    }
    std::vector<Pause> pauses() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return pauses_;
    }

  private:
    platform::Clock* previous_;
    mutable std::mutex mutex_;
    std::vector<Pause> pauses_;
};

void PrintTo(const PauseWatchingClock::Pause& pause, std::ostream* out) {
    *out << pause.milliseconds << " ms at " << testing::PrintToString(pause.command);
}

// Left pressed while Right is still held: the axes stop for 100 ms, then X reverses. Let go of, a key
// only stops its axis.
TEST_F(JogKeysGui, ADirectionChangeStopsTheAxesFirst) {
    PauseWatchingClock clock;
    std::vector<PauseWatchingClock::Pause> pausesBeforeRelease;
    KeyOperator jogger([&] {
        jogtest::awaitDialogFocus();
        pressKey(GDK_Right);
        EXPECT_TRUE(jogSaw("jog 1 0 0 0 0 0 0 0"));
        pressKey(GDK_Left);
        EXPECT_TRUE(jogSaw("jog -1 0 0 0 0 0 0 0"));
        pausesBeforeRelease = clock.pauses();
        releaseKey(GDK_Right);
        releaseKey(GDK_Left);
    });

    clickJogButton();

    EXPECT_TRUE(jogger.ran());
    EXPECT_EQ(pausesBeforeRelease, (std::vector<PauseWatchingClock::Pause>{{100, Command(8, 0)}}));
    EXPECT_EQ(clock.pauses(), pausesBeforeRelease);
}

}  // namespace
