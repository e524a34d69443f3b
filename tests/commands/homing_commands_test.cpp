// Homing from the real main window under Xvfb, over the recording controller: who asks the operator,
// the ready-for-homing input, the homing message in each layout and the operator closing it while the
// machine moves, and a bus-drive controller on the Null Driver referenced by the menu.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/layout_mode.h"
#include "app/main_toolbars.h"
#include "app/main_window.h"
#include "app/message_window.h"
#include "app/pixmaps.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "commands/drive_recovery_state.h"
#include "commands/homing_commands.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller_factory.h"
#include "control/controller_use.h"
#include "dialogs/dialog_registry.h"
#include "tests/commands/drive_prompt_answerer.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/dialogs/dialog_dump.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/saved_picture.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::PromptAnswer;
using testsupport::PromptRobot;

constexpr const char* kHomeQuestion = "question: Controller must return to origin before proceeding.";

// Homes until the operator's stop: the axes never reach home.
class EndlessHomingController : public testsupport::RecordingController {
  public:
    void homeAll() override {
        while (!stopRequested) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

class HomingCommandsGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        add_pixmap_directory(QOR_PIXMAPS_DIR);
        g_main_window = create_main_window();
        createMainToolbars(g_main_window);
        ASSERT_TRUE(testsupport::showAsBuilt(g_main_window));
        // The message window exists from here, so every showing of it is counted.
        showMessage("", true, false, false);
        hideMessage();
        g_signal_connect_swapped(g_message_dialog, "show", G_CALLBACK(+[](int* n) { ++*n; }), &messageShows_);
    }
    void TearDown() override {
        testsupport::joinLastWorker();
        g_signal_handlers_disconnect_matched(g_message_dialog, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                             &messageShows_);
        hideMessage();
        setLayoutMode(1);
        if (g_main_window) {
            gtk_widget_destroy(g_main_window);
            g_main_window = nullptr;
        }
    }
    testsupport::RecordingController& controller() { return harness_.controller(); }
    bool homed() const {
        const auto& trace = const_cast<HomingCommandsGui*>(this)->controller().trace();
        return std::find(trace.begin(), trace.end(), "homeAll") != trace.end();
    }
    static void activate(const char* item) {
        gtk_menu_item_activate(GTK_MENU_ITEM(lookup_widget(g_main_window, item)));
    }
    static void clickHomeButton() {
        gtk_button_clicked(
            GTK_BUTTON(gtk_bin_get_child(GTK_BIN(lookup_widget(g_main_window, "home_button")))));
    }

    testsupport::CommandHarness harness_;
    testsupport::ScopedLog log_;
    int messageShows_ = 0;
};

// Every caller but the menu and the home button asks, also with the controller referenced; the
// environment's automatic homing needs only to be set.
TEST_F(HomingCommandsGui, OnlyACallFromCodeAsksAndOnlyYesHomes) {
    struct Case {
        const char* name;
        std::function<void()> call;
        std::optional<std::string> autoHome;
        bool answerYes;
        bool asks;
        bool homes;
    } cases[] = {
        {"menu", [] { activate("move_home"); }, std::nullopt, false, false, true},
        {"code, answered no", [] { on_move_home_activate(nullptr, nullptr); }, std::nullopt, false, true,
         false},
        {"code, answered yes", [] { on_move_home_activate(nullptr, nullptr); }, std::nullopt, true, true,
         true},
        {"code, automatic homing", [] { on_move_home_activate(nullptr, nullptr); }, "", false, false, true},
        {"home button", clickHomeButton, std::nullopt, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScopedEnv autoHome("QORCONTROL_AUTO_HOME", c.autoHome);
        controller().mustHome = false;
        controller().clearTrace();
        messageShows_ = 0;
        testsupport::DrivePromptAnswerer answerer(c.answerYes);

        c.call();

        EXPECT_EQ(answerer.seen(),
                  c.asks ? std::vector<std::string>{kHomeQuestion} : std::vector<std::string>{});
        EXPECT_EQ(homed(), c.homes);
        EXPECT_EQ(messageShows_, c.homes ? 1 : 0);
        EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_message_dialog));
        EXPECT_FALSE(g_homing_in_progress);
    }
    const std::string shot = testsupport::artifactPath("cmd_main_homed.png");
    EXPECT_TRUE(testsupport::savePicture(g_main_window, shot));
}

TEST_F(HomingCommandsGui, AReadyInputOffTwiceStopsBeforeAnyMotion) {
    currentPrefs()->ready_for_home_input = 5;
    PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});

    activate("move_home");

    EXPECT_EQ(robot.transcript(),
              std::vector<std::string>{"message_dialog \"Not ready for homming.\" [stop] -> ok"});
    const auto reads = controller().recordingDriver().callsOf(testsupport::DriverCall::ReadInput);
    EXPECT_EQ(std::count_if(reads.begin(), reads.end(),
                            [](const testsupport::RecordedCall& r) { return r.number == 5; }),
              2);
    EXPECT_FALSE(homed());
    EXPECT_TRUE(controller().mustHome);

    controller().recordingDriver().setInput(5, true);
    activate("move_home");
    EXPECT_TRUE(homed());
}

// Without a kept position the fast return homes in full, and never asks.
TEST_F(HomingCommandsGui, FastHomingWithoutAKeptPositionHomesUnasked) {
    testsupport::DrivePromptAnswerer answerer(false);
    activate("fast_move_home");
    EXPECT_TRUE(homed());
    EXPECT_TRUE(answerer.seen().empty());
    EXPECT_EQ(messageShows_, 1);
    EXPECT_FALSE(g_fast_homing_in_progress);
}

TEST_F(HomingCommandsGui, TheOfflineModeSwitchesTheDrivesOffUntilRecovered) {
    controller().mustHome = false;
    g_drive_recovery_pending = false;
    activate("disable_drives");
    EXPECT_TRUE(controller().mustHome);
    EXPECT_TRUE(g_drive_recovery_pending);
    EXPECT_FALSE(controller().recordingDriver().callsOf(testsupport::DriverCall::EnableDrives).empty());
    g_drive_recovery_pending = false;
}

TEST_F(HomingCommandsGui, TheMinimalLayoutShowsNoHomingMessage) {
    setLayoutMode(0);
    activate("move_home");
    EXPECT_TRUE(homed());
    EXPECT_EQ(messageShows_, 0);
}

// The operator closes "please wait" while the axes move: an emergency stop, and the machine must
// still home.
TEST_F(HomingCommandsGui, ClosingTheMessageWhileHomingStopsTheMachine) {
    EndlessHomingController endless;
    g_controller = &endless;
    PromptRobot robot({{"message_dialog", PromptAnswer::Close}});

    activate("move_home");

    EXPECT_EQ(robot.transcript(),
              std::vector<std::string>{"message_dialog \"Moving Home: Please wait.\" [info] -> close"});
    EXPECT_TRUE(endless.stopRequested);
    EXPECT_TRUE(endless.mustHome);
    EXPECT_FALSE(endless.running);
    testsupport::joinLastWorker();
    g_controller = &controller();
}

// A controller that could not take its device (the marker's folder missing) is built anew before
// homing; on the Null Driver the new one homes and is referenced.
TEST_F(HomingCommandsGui, AnUninitialisedControllerIsRebuiltAndHomesOnTheNullDriver) {
    currentPrefs()->driver_type = 0;
    QorControl* uninitialised = createController(*currentPrefs()).release();
    ASSERT_FALSE(uninitialised->initialised);
    g_controller = uninitialised;
    std::filesystem::create_directories(harness_.driveC() + "/temp");

    activate("move_home");

    ASSERT_NE(g_controller, uninitialised);
    EXPECT_TRUE(g_controller->initialised);
    EXPECT_FALSE(g_controller->mustHome);
    EXPECT_FALSE(g_controller->running);
    testsupport::joinLastWorker();
    replaceController(&controller());
}

}  // namespace
