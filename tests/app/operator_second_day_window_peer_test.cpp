// The operator's program on a second working day, run as the operator runs it on an X server of the
// test's own and looked at from outside: on a small screen of 1024 x 768 its window and its settings
// show what the operator needs, and with the text editor open the window and the command server go on
// serving.
#include "tests/app/program_on_screen.h"
#include "tests/app/qorcontrol_process.h"
#include "tests/support/gui/private_x_server.h"

#include "tests/remote/ctrl_test_client.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using qortest::placeIn;
using qortest::waitUntil;
using qortest::WidgetPlace;
using testsupport::writeFile;

// Generous limits: a sanitized program starting GTK on a loaded machine.
constexpr int kProgramStartLimitS = 60;
constexpr int kProgramStepLimitS = 40;
constexpr int kSmallWidth = 1024, kSmallHeight = 768;

// A square of 400 and a rectangle of 1200 x 800 plotter units (0.0254 mm), 40.64 and 101.6 mm long.
const char kSquareDrawing[] = "IN;SP1;PU0,0;PD400,0,400,400,0,400,0,0;PU;SP;\n";
const char kEditedDrawing[] = "IN;SP1;PU0,0;PD1200,0,1200,800,0,800,0,0;PU;SP;\n";

class OperatorSecondDayWindowPeer : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_TRUE(writeFile(program_.prefsPath(), qortest::demoProfileWithOperatorAccount()));
        ASSERT_TRUE(writeFile(program_.file("square.plt"), kSquareDrawing));
        display_ = testsupport::PrivateXServer::instance("1024x768").display();
        ASSERT_NE(display_, nullptr);
        setenv("DISPLAY", gdk_display_get_name(display_), 1);
    }

    // Starts the program with these words and variables besides the places module's, and logs a client
    // in once the main window is shown.
    void start(const std::vector<std::string>& words, std::vector<std::string> environment = {}) {
        environment.push_back(places_.modulesVariable());
        environment.push_back(places_.answerVariable());
        ASSERT_TRUE(program_.start(words, environment));
        ASSERT_TRUE(placeOf("main_window", "speed_hscale")) << "the main window appeared: " << program_.log();
        client_ = std::make_unique<ctrltest::TestClient>(program_.port());
        ASSERT_TRUE(client_->connected());
        client_->welcome();
        ASSERT_EQ(client_->ask(qortest::kOperatorLogin), "OK: Welcome");
    }

    // Where the widget is on the screen, once the program shows it (the module answers once the window
    // manager has answered what the program asked of its windows).
    std::optional<WidgetPlace> placeOf(const std::string& window, const std::string& widget) {
        std::optional<WidgetPlace> place;
        waitUntil(kProgramStartLimitS, [&] {
            place = placeIn(places_.live(kProgramStepLimitS), window, widget);
            return place.has_value();
        });
        return place;
    }

    // Whether the widget is shown whole inside the area (the screen when none is given).
    ::testing::AssertionResult shownWhole(const std::string& window, const std::string& widget,
                                          const WidgetPlace& area = {0, 0, kSmallWidth, kSmallHeight}) {
        const std::optional<WidgetPlace> place = placeOf(window, widget);
        if (!place) {
            return ::testing::AssertionFailure() << widget << " is not shown";
        }
        if (place->left < area.left || place->top < area.top ||
            place->left + place->width > area.left + area.width ||
            place->top + place->height > area.top + area.height) {
            return ::testing::AssertionFailure() << widget << " at " << place->left << "," << place->top
                                                 << " " << place->width << " x " << place->height;
        }
        return ::testing::AssertionSuccess();
    }

    std::string jobLength() { return qortest::statusValue(client_->ask("getJobProgress"), "TotalPerim"); }

    qortest::QorcontrolProcess program_;
    qortest::WidgetPlaces places_{program_.file("widget_places")};
    std::unique_ptr<ctrltest::TestClient> client_;
    GdkDisplay* display_ = nullptr;
};

// Maximised on the small screen, the window shows the speed slider, the share and every button the
// operator runs the machine with; the settings show their last tab whole.
TEST_F(OperatorSecondDayWindowPeer, OnASmallScreenTheWindowAndTheSettingsShowWhatTheOperatorNeeds) {
    start({"-n", "-f"});
    for (const char* widget :
         {"speed_hscale", "percent_entry", "start_button", "stop_button", "emergency_button", "home_button",
          "jog_button", "console_button", "coord_c_entry"}) {
        EXPECT_TRUE(shownWhole("main_window", widget));
    }
    EXPECT_TRUE(qortest::saveScreenshot(display_, "second_day_1024x768.png"));

    ASSERT_TRUE(qortest::xdotool("key F11"));
    const std::optional<WidgetPlace> visible = placeOf("settings_dialog", "settings_viewport");
    ASSERT_TRUE(visible);
    EXPECT_TRUE(shownWhole("settings_dialog", "label999", *visible)) << "the Interface Board tab";
    EXPECT_TRUE(shownWhole("settings_dialog", "ok_button"));
    EXPECT_TRUE(qortest::saveScreenshot(display_, "second_day_1024x768_settings.png"));
}

// While the editor is open the window still runs remote work on its loop and the server answers;
// the job is read again, with what the editor saved, once it has ended.
TEST_F(OperatorSecondDayWindowPeer, WithTheEditorOpenTheWindowAndTheServerGoOn) {
    testsupport::TempDir editing;
    const std::string editor = qortest::writeSleepingEditor(editing, kEditedDrawing);
    start({"-n"}, {"VISUAL=" + editor});
    const std::string path = program_.file("square.plt");
    ASSERT_EQ(client_->ask("openJobFile " + path), "OK: Open");
    EXPECT_EQ(jobLength(), "40.640");

    EXPECT_EQ(client_->ask("executeGUICallback edit_program_file main_window"), "OK: Doing");
    ASSERT_TRUE(waitUntil(kProgramStepLimitS, [&] { return std::filesystem::exists(editing.file("open")); }));
    ctrltest::TestClient other(program_.port());
    ASSERT_TRUE(other.connected());
    other.welcome();
    ASSERT_EQ(other.ask(qortest::kOperatorLogin), "OK: Welcome");
    EXPECT_EQ(other.ask("getFormValues main_window file_entry"), "OK: [\"" + path + "\"]");
    EXPECT_EQ(qortest::statusValue(other.ask("getStatus"), "running"), "0");
    EXPECT_TRUE(placeOf("main_window", "speed_hscale")) << "the window's loop answers";
    EXPECT_FALSE(std::filesystem::exists(editing.file("ended"))) << "answered while the editor was open";

    ASSERT_TRUE(writeFile(editing.file("release"), ""));
    EXPECT_TRUE(waitUntil(kProgramStepLimitS, [&] { return jobLength() == "101.600"; })) << jobLength();
}

}  // namespace
