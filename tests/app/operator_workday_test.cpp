// A machine operator's working day with qorcontrol on the demo profile, driven only from outside as a
// person would: keys and clicks sent by xdotool to the real window, a loopback client of the command
// server, and what the program leaves in its files. One program run serves every step, each saving a
// screenshot. The program is started as the README's operator's guide starts it, by its path with the
// user's own PATH (not the build's tools). Each click goes where the live widget is, as a GTK module
// loaded into the program reads it from the window just before. The day is worked on a large screen and
// again on a small one of 1024 x 768, where the main window and its dialogs must fit as well.
#include "tests/app/program_on_screen.h"
#include "tests/app/qorcontrol_process.h"
#include "tests/app/stored_point.h"
#include "tests/support/gui/private_x_server.h"

#include "tests/remote/ctrl_test_client.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using qortest::placeIn;
using qortest::QorcontrolProcess;
using qortest::saveScreenshot;
using qortest::statusValue;
using qortest::waitUntil;
using qortest::WidgetPlace;
using qortest::WidgetPlaces;
using qortest::xdotool;
using testsupport::writeFile;

// Generous limits: a sanitized program starting GTK and running a job on a loaded machine. A job's run
// takes its own time whatever the load, and is waited for as long as the head moves (jobDone).
constexpr int kStartLimitS = 60;
constexpr int kStepLimitS = 40;
constexpr auto kPollPeriod = std::chrono::milliseconds(100);
constexpr const char* kLargeScreen = "1280x1024";
constexpr const char* kSmallScreen = "1024x768";
// The window refreshes its status every 150 ms.
constexpr auto kTwoRefreshPeriods = std::chrono::milliseconds(300);

// Everything the operator clicks, and the window and widget the program names it by.
enum class Target {
    kFileMenu,
    kOpenFile,
    kStopJob,
    kJog,
    kJogStep1mm,
    kJogRight,
    kJogOk,
    kGeneralTab,
    kToolsTab,
    kAdminPassword,
    kToolFeed,
    kSettingsOk,
    kSettingsCancel,
    kMessageOk,
    kYes,
    kNo,
};
struct Place {
    Target target;
    const char* window;  // a popup menu goes by the name of its menu
    const char* widget;
};
constexpr Place kPlaces[] = {
    {Target::kFileMenu, "main_window", "file"},
    {Target::kOpenFile, "file_menu", "open_file"},
    {Target::kStopJob, "main_window", "stop_button"},
    {Target::kJog, "main_window", "jog_button"},
    {Target::kJogStep1mm, "jog_dialog", "jog_1000micron_radiobutton"},
    {Target::kJogRight, "jog_dialog", "x_right_button"},
    {Target::kJogOk, "jog_dialog", "okbutton5"},
    {Target::kGeneralTab, "settings_dialog", "label1"},
    {Target::kToolsTab, "settings_dialog", "label3"},
    {Target::kAdminPassword, "settings_dialog", "admin_pass_button"},
    {Target::kToolFeed, "settings_dialog", "tool1_speed_limit_spinbutton"},
    {Target::kSettingsOk, "settings_dialog", "ok_button"},
    {Target::kSettingsCancel, "settings_dialog", "cancel_button"},
    {Target::kMessageOk, "message_dialog", "message_ok_button"},
    {Target::kYes, "question_dialog", "yes_button"},
    {Target::kNo, "question_dialog", "no_button"},
};
const char kChooserTitle[] = "Open file";
// A user's PATH without the build's tools, as the operator's guide starts the program.
const char kUsersPath[] = "PATH=/usr/local/bin:/usr/bin:/bin";

// A plate of 40 x 20 mm as a DXF drawing, read through the program's own DXF filter.
const char kPlateDxf[] =
    "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n20\n20\n20\n10\n60\n20\n20\n10\n60\n"
    "20\n40\n10\n20\n20\n40\n0\nENDSEC\n0\nEOF\n";

// A zigzag drawing in plotter units of 1/1000 inch: five 91 mm lines from 10.16, 10.16 mm, ending
// at 101.6, 50.8 mm.
const char kDrawing[] =
    "IN;SP1;PU400,400;PD4000,400,4000,800,400,800,400,1200,4000,1200,4000,1600,400,1600,400,2000,"
    "4000,2000;PU;SP;\n";
const double kLastX = 101.6, kLastY = 50.8;
// The Y of the drawing's first line, and a Y the head passes only after its second line (at 20.32 mm),
// from where going on 50 mm before the stop never comes back to the first.
const double kFirstLineY = 10.16, kPastSecondLineY = 25;

// Tool 1's feed the operator sets, in m/min as the settings show it and in mm/s as they store it: slow
// enough that the job runs long enough to be stopped.
const char kNewToolFeed[] = "3";
constexpr double kNewToolFeedStored = 50;

// One axis of a getPosition reply ("OK: Position X=... Y=..."); NaN when it has none.
double positionOf(const std::string& reply, const std::string& axis) {
    const size_t at = reply.find(" " + axis + "=");
    return at == std::string::npos ? std::nan("") : std::atof(reply.c_str() + at + axis.size() + 2);
}

const Place& placeOf(Target target) {
    for (const Place& place : kPlaces) {
        if (place.target == target) {
            return place;
        }
    }
    ADD_FAILURE() << "no place for target " << int(target);
    return kPlaces[0];
}

// The centre of the widget in root-window pixels, as the places module's answer lists it.
bool centreIn(const std::string& places, const Place& place, int& x, int& y) {
    const std::optional<WidgetPlace> found = placeIn(places, place.window, place.widget);
    if (found) {
        x = found->left + found->width / 2;
        y = found->top + found->height / 2;
    }
    return bool(found);
}

// The program's first visible window whose title starts with title, by xdotool; 0 when there is none.
unsigned long windowTitled(pid_t pid, const std::string& title) {
    const std::string command = "xdotool search --all --onlyvisible --pid " + std::to_string(pid) +
                                " --name '^" + title + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    unsigned long window = 0;
    if (pipe) {
        window = std::fscanf(pipe, "%lu", &window) == 1 ? window : 0;
        pclose(pipe);
    }
    return window;
}

class OperatorWorkday : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_TRUE(writeFile(program_.prefsPath(), qortest::demoProfileWithOperatorAccount()));
        ASSERT_TRUE(writeFile(program_.file("drawing.plt"), kDrawing));
        ASSERT_TRUE(writeFile(program_.file("second.plt"), kDrawing));
        ASSERT_TRUE(writeFile(program_.file("plate.dxf"), kPlateDxf));
        ASSERT_TRUE(
            writeFile(program_.file("damaged.dxf"), "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n"));  // cut off
        // The program, xdotool and the screenshots use an X server of the test's own, so other tests'
        // windows neither cover its windows nor take their pointer and keys.
        display_ = testsupport::PrivateXServer::instance(screen()).display();
        ASSERT_NE(display_, nullptr);
        setenv("DISPLAY", gdk_display_get_name(display_), 1);
        ASSERT_TRUE(
            program_.start({"-n"}, {kUsersPath, places_.modulesVariable(), places_.answerVariable()}));
        window_ = shownWindow("QorControl");
        ASSERT_NE(window_, 0u) << "the main window appeared";
        client_ = std::make_unique<ctrltest::TestClient>(program_.port());
        ASSERT_TRUE(client_->connected());
        client_->welcome();
    }

    // The screen the day is worked on.
    virtual std::string screen() const { return kLargeScreen; }

    // Where the named widgets are now, as the module in the program answers; "" when it did not.
    std::string livePlaces() { return places_.live(kStepLimitS); }

    // The widget's centre on the screen, once the program shows it (the module answers once the window
    // manager has answered what the program asked of its windows: a dialog just shown may still be
    // moving).
    bool placeOnScreen(Target target, int& x, int& y) {
        const Place& place = placeOf(target);
        const bool found = waitUntil(kStepLimitS, [&] { return centreIn(livePlaces(), place, x, y); });
        EXPECT_TRUE(found) << place.widget << " of " << place.window << " never showed";
        return found;
    }

    // Gives the window the keyboard and presses the keys, holding each as long as a person would:
    // a press and release in the same instant is not seen as a key stroke.
    bool press(unsigned long window, const std::string& keys) {
        const std::string hold = " && sleep 0.2 && xdotool keyup ";
        return xdotool("windowfocus --sync " + std::to_string(window)) &&
               xdotool("keydown " + keys + hold + keys);
    }

    // Clicks the target where it is shown, with a button held as long as a person holds it.
    bool click(Target target) {
        int x = 0, y = 0;
        return placeOnScreen(target, x, y) &&
               xdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y)) &&
               xdotool("mousedown 1 && sleep 0.2 && xdotool mouseup 1");
    }

    // Types text into the target field in place of what it holds, and leaves it.
    bool typeInto(Target field, const std::string& text) {
        return click(field) && xdotool("key ctrl+a") && xdotool("type --delay 30 '" + text + "'") &&
               xdotool("key Tab");
    }

    // The program's visible window titled title; 0 when none is shown within the step's limit.
    unsigned long shownWindow(const std::string& title) {
        unsigned long window = 0;
        waitUntil(kStepLimitS, [&] { return (window = windowTitled(program_.pid(), title)) != 0; });
        return window;
    }

    // Whether the window titled title has gone within the step's limit.
    bool windowGone(const std::string& title) {
        return waitUntil(kStepLimitS, [&] { return windowTitled(program_.pid(), title) == 0; });
    }

    // Opens path through the File menu and the file chooser, typing its name as an operator does.
    bool chooseThroughFileMenu(const std::string& path) {
        if (!click(Target::kFileMenu) || !click(Target::kOpenFile)) {
            return false;
        }
        const unsigned long chooser = shownWindow(kChooserTitle);
        return press(chooser, "ctrl+l") && xdotool("type --delay 30 '" + path + "'") &&
               press(chooser, "Return");
    }

    // Whether the window titled windowTitle, a message or a question, comes up saying text, as its
    // label in the live widget tree reads.
    bool says(const std::string& windowTitle, const std::string& label, const std::string& text) {
        const std::string dialog = windowTitle == "Message:" ? "message_dialog" : "question_dialog";
        std::string read;
        const bool said = shownWindow(windowTitle) && waitUntil(kStepLimitS, [&] {
                              read = client_->ask("getFormValues " + dialog + " " + label);
                              return read == "OK: [\"" + text + "\"]";
                          });
        EXPECT_TRUE(said) << "'" << text << "' in " << windowTitle << " got " << read;
        return said;
    }
    bool messageSays(const std::string& text) { return says("Message:", "info_label", text); }
    bool questionSays(const std::string& text) { return says("Question:", "question_label", text); }

    bool closeMessage() { return click(Target::kMessageOk) && windowGone("Message:"); }

    bool answer(Target button) { return click(button) && windowGone("Question:"); }

    // Answers the question with the Enter key alone, as an operator confirming its default does.
    bool answerWithEnter() { return press(shownWindow("Question:"), "Return") && windowGone("Question:"); }

    std::string status(const std::string& word) { return statusValue(client_->ask("getStatus"), word); }
    double x() { return positionOf(client_->ask("getPosition"), "X"); }
    double y() { return positionOf(client_->ask("getPosition"), "Y"); }
    std::string shown(const std::string& widget) {
        return client_->ask("getFormValues main_window " + widget);
    }

    // Waits until the job is done, as the window shows it: the job finished and its share done full,
    // for two of the window's refresh periods, by which its status button says so too. A job runs as
    // long as its own feed makes it, however long a loaded machine takes: the wait gives up only when
    // the head has not moved for a step's limit.
    bool jobDone() {
        Clock::time_point doneSince{};
        std::string position;
        Clock::time_point moved = Clock::now();
        for (;;) {
            const bool done = status("job_status") == "4" && status("running") == "0" &&
                              shown("percent_entry") == "OK: [\"100%\"]";
            if (!done || doneSince == Clock::time_point{}) {
                doneSince = done ? Clock::now() : Clock::time_point{};
            }
            if (done && Clock::now() - doneSince >= kTwoRefreshPeriods) {
                return true;
            }
            const std::string now = client_->ask("getPosition");
            if (now != position) {
                position = now;
                moved = Clock::now();
            } else if (Clock::now() - moved > std::chrono::seconds(kStepLimitS)) {
                return false;
            }
            std::this_thread::sleep_for(kPollPeriod);
        }
    }

    // Whether the job named by path became the window's job.
    bool loaded(const std::string& path) {
        return waitUntil(kStepLimitS, [&] {
            return shown("file_entry") == "OK: [\"" + path + "\"]" && status("job_status") == "1";
        });
    }

    bool startWithF2() { return press(window_, "F2"); }

    // Opens the settings on their key, on the page of the tab; the dialog's window, 0 when none came.
    unsigned long openSettings(Target tab) {
        const unsigned long settings = press(window_, "F11") ? shownWindow("Settings:") : 0;
        return settings && click(tab) ? settings : 0;
    }

    // Asks for the administrator lock to be opened with password.
    bool enterAdminPassword(const std::string& password) {
        if (!click(Target::kGeneralTab) || !click(Target::kAdminPassword)) {
            return false;
        }
        const unsigned long prompt = shownWindow("Administrator password");
        return xdotool("windowfocus --sync " + std::to_string(prompt)) &&
               xdotool("type --delay 30 '" + password + "'") && press(prompt, "Return") &&
               windowGone("Administrator password");
    }

    // Tool 1's feed as the settings field shows it: selected and copied as an operator copies a text.
    std::string shownToolFeed() {
        if (!click(Target::kToolFeed) || !xdotool("key ctrl+a") || !xdotool("key ctrl+c")) {
            return "";
        }
        gchar* text =
            gtk_clipboard_wait_for_text(gtk_clipboard_get_for_display(display_, GDK_SELECTION_CLIPBOARD));
        const std::string copied = text ? text : "";
        g_free(text);
        return copied;
    }

    // Tool 1's feed in the saved preferences, mm/s; the default when none is stored yet.
    double storedToolFeed() {
        double feed = kDefaultToolFeedStored;
        qortest::storedNumber(program_.prefsPath(), "tool_speed_limit", 1, feed);
        return feed;
    }

    // Saves the screen as workday-NN.png, or workday-<screen>-NN.png on another screen than the large one.
    bool shoot() {
        char step[8];
        std::snprintf(step, sizeof step, "%02d", ++step_);
        const std::string on = screen() == kLargeScreen ? "" : screen() + "-";
        return saveScreenshot(display_, "workday-" + on + step + ".png");
    }

    static constexpr double kDefaultToolFeedStored = 2000;

    QorcontrolProcess program_;
    WidgetPlaces places_{program_.file("widget_places")};
    std::unique_ptr<ctrltest::TestClient> client_;
    GdkDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    int step_ = 0;
};

// The working day on each screen.
class OperatorWorkdayPeer : public OperatorWorkday, public testing::WithParamInterface<std::string> {
  protected:
    std::string screen() const override { return GetParam(); }
};

TEST_P(OperatorWorkdayPeer, AWorkingDayDrivenFromOutside) {
    ASSERT_EQ(client_->ask(qortest::kOperatorLogin), "OK: Welcome");
    EXPECT_TRUE(shoot());

    // A damaged drawing chosen in the file chooser is told of in the message window, with the reason;
    // once it is closed the program goes on.
    ASSERT_TRUE(chooseThroughFileMenu(program_.file("damaged.dxf")));
    ASSERT_TRUE(messageSays(
        "Error reading job file. Nothing to cut or run was read: the DXF filter 'dxf2xml' failed on it."));
    EXPECT_TRUE(shoot());
    ASSERT_TRUE(closeMessage());

    // A sound DXF drawing goes through the program's own filter, though PATH does not name it.
    ASSERT_TRUE(chooseThroughFileMenu(program_.file("plate.dxf")));
    ASSERT_TRUE(loaded(program_.file("plate.dxf"))) << "the drawing became the job: " << program_.log();
    EXPECT_TRUE(shoot());

    ASSERT_TRUE(chooseThroughFileMenu(program_.file("drawing.plt")));
    ASSERT_TRUE(loaded(program_.file("drawing.plt")))
        << "the drawing became the job: " << client_->ask("getStatus");
    EXPECT_TRUE(shoot());

    // Started with F2; the client reads the status and the position while it runs, until it is done.
    ASSERT_TRUE(startWithF2());
    double runningX = 0;
    EXPECT_TRUE(waitUntil(kStepLimitS, [&] { return status("running") == "1" && (runningX = x()) > 10; }))
        << "the client saw the job run";
    EXPECT_LT(runningX, kLastX);
    EXPECT_TRUE(shoot());
    ASSERT_TRUE(jobDone()) << client_->ask("getStatus") << shown("percent_entry");
    EXPECT_NEAR(x(), kLastX, 0.01);
    EXPECT_TRUE(shoot());

    // X jogged by one 1 mm step of the jog dialog's X+ button, then one of the Right key; OK ends it.
    const double doneX = x();
    ASSERT_TRUE(click(Target::kJog));
    const unsigned long jog = shownWindow("Jog Dialog");
    ASSERT_NE(jog, 0u);
    ASSERT_TRUE(click(Target::kJogStep1mm));
    ASSERT_EQ(client_->ask("getFormValues jog_dialog jog_1000micron_radiobutton"), "OK: [1]");
    ASSERT_TRUE(click(Target::kJogRight));
    EXPECT_TRUE(waitUntil(kStepLimitS, [&] { return std::fabs(x() - (doneX + 1)) < 0.01; })) << x();
    ASSERT_TRUE(press(jog, "Right"));
    EXPECT_TRUE(waitUntil(kStepLimitS, [&] { return std::fabs(x() - (doneX + 2)) < 0.01; })) << x();
    EXPECT_TRUE(shoot());
    ASSERT_TRUE(click(Target::kJogOk));
    ASSERT_TRUE(windowGone("Jog Dialog"));

    // Tool 1's feed is guarded by the administrator lock: typed while locked, and after a wrong
    // password, it changes nothing.
    ASSERT_NE(openSettings(Target::kToolsTab), 0u);
    ASSERT_TRUE(typeInto(Target::kToolFeed, kNewToolFeed));
    ASSERT_TRUE(enterAdminPassword("wrong"));
    ASSERT_TRUE(messageSays("Invalid password !"));
    EXPECT_TRUE(shoot());
    ASSERT_TRUE(closeMessage());
    ASSERT_TRUE(click(Target::kToolsTab));
    ASSERT_TRUE(typeInto(Target::kToolFeed, kNewToolFeed));
    ASSERT_TRUE(click(Target::kSettingsOk));
    ASSERT_TRUE(windowGone("Settings:"));
    EXPECT_EQ(storedToolFeed(), kDefaultToolFeedStored);

    // With the password the change is made, saved, and shown when the settings are opened again.
    ASSERT_NE(openSettings(Target::kToolsTab), 0u);
    ASSERT_TRUE(enterAdminPassword(QOR_DEFAULT_ADMIN_PASSWORD));
    ASSERT_TRUE(click(Target::kToolsTab));
    ASSERT_TRUE(typeInto(Target::kToolFeed, kNewToolFeed));
    EXPECT_TRUE(shoot());
    ASSERT_TRUE(click(Target::kSettingsOk));
    ASSERT_TRUE(windowGone("Settings:"));
    EXPECT_TRUE(waitUntil(kStepLimitS, [&] { return storedToolFeed() == kNewToolFeedStored; }))
        << storedToolFeed();
    ASSERT_NE(openSettings(Target::kToolsTab), 0u);
    EXPECT_EQ(shownToolFeed(), "3.000");
    EXPECT_TRUE(shoot());
    ASSERT_TRUE(click(Target::kSettingsCancel));
    ASSERT_TRUE(windowGone("Settings:"));

    // The job again, at the new feed: the new machine set-up wants the machine homed first, which the
    // operator agrees to. Stopped by StopJob part way, then resumed where it was.
    ASSERT_TRUE(startWithF2());
    if (status("must_home") == "1") {
        ASSERT_TRUE(questionSays("Controller must return to origin before proceeding."));
        ASSERT_TRUE(answer(Target::kYes));
    }
    // Once the head has come back to the drawing's start, it cuts the first line.
    ASSERT_TRUE(waitUntil(kStepLimitS, [&] { return status("running") == "1" && x() < 15; }));
    ASSERT_TRUE(waitUntil(kStepLimitS, [&] { return x() > 20; }));
    ASSERT_TRUE(click(Target::kStopJob));
    ASSERT_TRUE(messageSays("Execution Interrupted"));
    const double stoppedX = x();
    EXPECT_LT(stoppedX, kLastX - 1);
    EXPECT_EQ(status("job_status"), "2") << "stopped, not done";
    EXPECT_NE(shown("percent_entry"), "OK: [\"100%\"]");
    EXPECT_TRUE(shoot());
    ASSERT_TRUE(closeMessage());
    ASSERT_TRUE(startWithF2());
    ASSERT_TRUE(questionSays("Restart job from the begin ?"));
    EXPECT_TRUE(shoot());
    ASSERT_TRUE(answer(Target::kNo));
    ASSERT_TRUE(jobDone()) << client_->ask("getStatus") << shown("percent_entry");
    EXPECT_NEAR(x(), kLastX, 0.01);
    EXPECT_TRUE(shoot());

    // Run once more and stopped past its second line, the question comes back after the No clicked the
    // time before: Enter gives its default, Yes, and the job starts again from its first point.
    ASSERT_TRUE(startWithF2());
    ASSERT_TRUE(waitUntil(kStepLimitS, [&] { return status("running") == "1" && y() > kPastSecondLineY; }));
    ASSERT_TRUE(click(Target::kStopJob));
    ASSERT_TRUE(messageSays("Execution Interrupted"));
    ASSERT_TRUE(closeMessage());
    ASSERT_TRUE(startWithF2());
    ASSERT_TRUE(questionSays("Restart job from the begin ?"));
    ASSERT_TRUE(answerWithEnter());
    EXPECT_TRUE(waitUntil(kStepLimitS, [&] { return y() < kFirstLineY + 1; })) << "back on the first line";
    ASSERT_TRUE(jobDone()) << client_->ask("getStatus") << shown("percent_entry");
    EXPECT_TRUE(shoot());

    // The client loads a second job, which the window then shows.
    EXPECT_EQ(client_->ask("openJobFile " + program_.file("second.plt")), "OK: Open");
    EXPECT_EQ(shown("file_entry"), "OK: [\"" + program_.file("second.plt") + "\"]");
    EXPECT_TRUE(shoot());

    program_.requestClose(window_);
    EXPECT_EQ(program_.waitForExit(kStartLimitS), 0) << program_.log();
    double savedX = -1, savedY = -1;
    ASSERT_TRUE(qortest::storedPoint(program_.prefsPath(), "saved_position", savedX, savedY));
    EXPECT_NEAR(savedX, kLastX, 0.01);
    EXPECT_NEAR(savedY, kLastY, 0.01);
    EXPECT_EQ(storedToolFeed(), kNewToolFeedStored);
}

INSTANTIATE_TEST_SUITE_P(Screens, OperatorWorkdayPeer, testing::Values(kLargeScreen, kSmallScreen),
                         [](const testing::TestParamInfo<std::string>& screen) {
                             return "On" + screen.param;
                         });

class OperatorRemoteLoadWorkdayPeer : public OperatorWorkday {};

// A remote load that fails answers its client at once and leaves its message on screen without
// waiting for anyone at the machine; the server goes on serving the other clients meanwhile.
TEST_F(OperatorRemoteLoadWorkdayPeer, AFailedRemoteLoadAnswersAtOnceAndTheServerGoesOn) {
    ASSERT_EQ(client_->ask(qortest::kOperatorLogin), "OK: Welcome");
    EXPECT_EQ(client_->ask("openJobFile " + program_.file("missing.plt")), "ERROR: Failed");
    ctrltest::TestClient other(program_.port());
    ASSERT_TRUE(other.connected());
    EXPECT_FALSE(other.welcome()[0].empty()) << "a second client is greeted";
    EXPECT_TRUE(messageSays("Error reading job file. It cannot be opened: No such file or directory."));
    EXPECT_NE(program_.log().find("missing.plt': it cannot be opened: No such file or directory.\n"),
              std::string::npos)
        << program_.log();
    EXPECT_EQ(client_->ask("openJobFile " + program_.file("drawing.plt")), "OK: Open");
}

}  // namespace
