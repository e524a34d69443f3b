// A machine operator's working day with qorcontrol on the demo profile, driven only from outside as a
// person would: keys sent by xdotool to the real window, a loopback client of the command server, and
// what the program leaves in its files. One program run serves every step, each saving a screenshot.
#include "tests/app/private_x_server.h"
#include "tests/app/qorcontrol_process.h"
#include "tests/app/stored_point.h"

#include "tests/remote/ctrl_test_client.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/temp_dir.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using qortest::QorcontrolProcess;
using testsupport::readFile;
using testsupport::writeFile;

// Generous limits: a sanitized program starting GTK and running a job on a loaded machine.
constexpr int kStartLimitS = 60;
constexpr int kStepLimitS = 40;

// Where the File menu sits in the main window's menu bar, and the height of a menu row, in pixels.
constexpr int kFileMenuX = 20, kMenuBarY = 12, kMenuRowHeight = 26;
const char kChooserTitle[] = "Open file";
// The toolbar's Jog button in the main window; in the jog dialog the 1 mm step, the X+ direction button
// and OK.
constexpr int kJogButtonX = 611, kJogButtonY = 93;
constexpr int kStep1mmX = 220, kStep1mmY = 160, kJogRightX = 143, kJogRightY = 102, kJogOkX = 941,
              kJogOkY = 465;

// A drawing in plotter units of 1/1000 inch that ends away from where it starts: at 20.32, 15.24 mm.
const char kDrawing[] = "IN;SP1;PU400,400;PD800,400,800,600;PU;SP;\n";
const double kLastX = 20.32, kLastY = 15.24;

// The command server's account the loopback client logs in with, added to the demo profile.
const char kServerAccount[] =
    "<string name=\"server_username\">operator</string>\n<string "
    "name=\"server_password\">day-shift</string>\n";

std::string demoProfile() {
    return readFile(std::string(getenv("QOR_SOURCE_DIR")) + "/samples/profile/qorcontrol.rc");
}

// Runs xdotool with these words; true when it succeeded.
bool xdotool(const std::string& words) {
    return std::system(("xdotool " + words + " >/dev/null 2>&1").c_str()) == 0;
}

// Polls until done says yes or limitS seconds have passed; whether it said yes.
bool waitUntil(int limitS, const std::function<bool()>& done) {
    const auto end = Clock::now() + std::chrono::seconds(limitS);
    while (!done()) {
        if (Clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// The value of one word=value pair of a getStatus reply; "" when it is not there.
std::string statusValue(const std::string& reply, const std::string& word) {
    for (const char* before : {"(", " "}) {
        const size_t at = reply.find(before + word + "=");
        if (at != std::string::npos) {
            const size_t from = at + word.size() + 2;
            return reply.substr(from, reply.find_first_of(" )", from) - from);
        }
    }
    return "";
}

// The X of a getPosition reply ("OK: Position X=... Y=..."); NaN when it has none.
double positionX(const std::string& reply) {
    const size_t at = reply.find("X=");
    return at == std::string::npos ? std::nan("") : std::atof(reply.c_str() + at + 2);
}

// The program's first visible window whose title starts with title, by xdotool; 0 when there is none.
unsigned long windowTitled(pid_t pid, const std::string& title) {
    const std::string command =
        "xdotool search --onlyvisible --pid " + std::to_string(pid) + " --name '^" + title + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    unsigned long window = 0;
    if (pipe) {
        window = std::fscanf(pipe, "%lu", &window) == 1 ? window : 0;
        pclose(pipe);
    }
    return window;
}

// Saves what the screen shows as build/test/artifacts/workday-NN.png; whether it was saved. The screen,
// not the window's own contents: the dialogs the step opened are part of what the operator sees.
bool saveScreenshot(GdkDisplay* display, int step) {
    GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
    int width = 0, height = 0;
    gdk_drawable_get_size(root, &width, &height);
    GdkPixbuf* picture = gdk_pixbuf_get_from_drawable(nullptr, root, gdk_drawable_get_colormap(root), 0, 0, 0,
                                                      0, width, height);
    char name[32];
    std::snprintf(name, sizeof name, "workday-%02d.png", step);
    const bool saved =
        picture && gdk_pixbuf_save(picture, testsupport::artifactPath(name).c_str(), "png", nullptr, nullptr);
    if (picture) {
        g_object_unref(picture);
    }
    return saved;
}

class OperatorWorkdayPeer : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        std::string profile = demoProfile();
        profile.insert(profile.rfind("</object>"), kServerAccount);
        ASSERT_TRUE(writeFile(program_.prefsPath(), profile));
        ASSERT_TRUE(writeFile(program_.file("drawing.plt"), kDrawing));
        ASSERT_TRUE(writeFile(program_.file("second.plt"), kDrawing));
        ASSERT_TRUE(
            writeFile(program_.file("damaged.dxf"), "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnot a number"));
        // The program, xdotool and the screenshots use an X server of the test's own, so other tests'
        // windows neither cover its windows nor take their pointer and keys.
        display_ = testsupport::PrivateXServer::instance().display();
        ASSERT_NE(display_, nullptr);
        setenv("DISPLAY", gdk_display_get_name(display_), 1);
        ASSERT_TRUE(program_.start({"-n"}));
        window_ = shownWindow("QorControl");
        ASSERT_NE(window_, 0u) << "the main window appeared";
    }

    // Gives the window the keyboard and presses the keys, holding each as long as a person would:
    // a press and release in the same instant is not seen as a key stroke.
    bool press(unsigned long window, const std::string& keys) {
        const std::string hold = " && sleep 0.2 && xdotool keyup ";
        return xdotool("windowfocus --sync " + std::to_string(window)) &&
               xdotool("keydown " + keys + hold + keys);
    }

    // Clicks at x, y of the window with a held button, the way a menu item is chosen.
    bool click(unsigned long window, int x, int y) {
        return xdotool("mousemove --sync --window " + std::to_string(window) + " " + std::to_string(x) + " " +
                       std::to_string(y)) &&
               xdotool("mousedown 1 && sleep 0.2 && xdotool mouseup 1");
    }

    // The program's visible window titled title; 0 when none is shown within the step's limit.
    unsigned long shownWindow(const std::string& title) {
        unsigned long window = 0;
        waitUntil(kStepLimitS, [&] { return (window = windowTitled(program_.pid(), title)) != 0; });
        return window;
    }

    // Opens path through the File menu and the file chooser, typing its name as an operator does.
    bool chooseThroughFileMenu(const std::string& path) {
        // A menu's popup is an untitled window the toolkit names after the program.
        if (!click(window_, kFileMenuX, kMenuBarY) || !shownWindow("qorcontrol$") ||
            !click(window_, kFileMenuX + 40, kMenuBarY + kMenuRowHeight)) {
            return false;
        }
        const unsigned long chooser = shownWindow(kChooserTitle);
        return press(chooser, "ctrl+l") && xdotool("type --delay 30 '" + path + "'") &&
               press(chooser, "Return");
    }

    QorcontrolProcess program_;
    GdkDisplay* display_ = nullptr;
    unsigned long window_ = 0;
};

TEST_F(OperatorWorkdayPeer, OpenRunAndCloseAsAnOperatorDoes) {
    ctrltest::TestClient client(program_.port());
    ASSERT_TRUE(client.connected());
    client.welcome();
    ASSERT_EQ(client.ask("USER operator day-shift"), "OK: Welcome");
    ASSERT_TRUE(saveScreenshot(display_, 1));

    // A damaged drawing chosen in the file chooser is told of in the message window; once it is closed
    // the program goes on.
    ASSERT_TRUE(chooseThroughFileMenu(program_.file("damaged.dxf")));
    ASSERT_NE(shownWindow("Message:"), 0u);
    std::string told;
    EXPECT_TRUE(waitUntil(kStepLimitS, [&] {
        return (told = client.ask("getFormValues message_dialog info_label")) ==
               "OK: [\"Error reading job file.\"]";
    })) << told;
    EXPECT_TRUE(saveScreenshot(display_, 2));
    ASSERT_EQ(client.ask("executeGUICallback message_ok_button message_dialog"), "OK: Doing");
    EXPECT_TRUE(waitUntil(kStepLimitS, [&] {
        return client.ask("getOpenDialogs").find("message_dialog") == std::string::npos;
    })) << client.ask("getOpenDialogs");

    // X jogged by the Right key in the jog dialog, held as an operator holds it.
    const double startX = positionX(client.ask("getPosition"));
    ASSERT_TRUE(click(window_, kJogButtonX, kJogButtonY));
    const unsigned long jog = shownWindow("Jog Dialog");
    ASSERT_NE(jog, 0u);
    ASSERT_TRUE(press(jog, "Right"));
    EXPECT_TRUE(waitUntil(kStepLimitS, [&] { return positionX(client.ask("getPosition")) > startX + 0.01; }))
        << client.ask("getPosition");
    EXPECT_TRUE(saveScreenshot(display_, 3));
    // The pointer does not reach the modal dialog's buttons under Xvfb without a window manager; the
    // command server presses OK instead.
    ASSERT_EQ(client.ask("executeGUICallback okbutton5 jog_dialog"), "OK: Doing");
    EXPECT_TRUE(waitUntil(
        kStepLimitS, [&] { return client.ask("getOpenDialogs").find("jog_dialog") == std::string::npos; }));

    ASSERT_TRUE(chooseThroughFileMenu(program_.file("drawing.plt")));
    const std::string shownDrawing = "OK: [\"" + program_.file("drawing.plt") + "\"]";
    ASSERT_TRUE(waitUntil(kStepLimitS,
                          [&] {
                              return client.ask("getFormValues main_window file_entry") == shownDrawing &&
                                     statusValue(client.ask("getStatus"), "job_status") == "1";
                          }))
        << "the drawing became the job: " << client.ask("getStatus");
    EXPECT_TRUE(saveScreenshot(display_, 4));

    // Started with F2; the client reads the status and the position while it runs, until it is done.
    ASSERT_TRUE(press(window_, "F2"));
    std::string status, position;
    ASSERT_TRUE(waitUntil(kStepLimitS,
                          [&] {
                              status = client.ask("getStatus");
                              position = client.ask("getPosition");
                              // The window's share done follows on its refresh timer.
                              return statusValue(status, "job_status") == "4" &&
                                     statusValue(status, "running") == "0" &&
                                     client.ask("getFormValues main_window percent_entry") ==
                                         "OK: [\"100%\"]";
                          }))
        << status << client.ask("getFormValues main_window percent_entry");
    EXPECT_EQ(position.rfind("OK: ", 0), 0u) << position;
    EXPECT_TRUE(saveScreenshot(display_, 5));

    // The client loads a second job, which the window then shows.
    EXPECT_EQ(client.ask("openJobFile " + program_.file("second.plt")), "OK: Open");
    EXPECT_EQ(client.ask("getFormValues main_window file_entry"),
              "OK: [\"" + program_.file("second.plt") + "\"]");
    EXPECT_TRUE(saveScreenshot(display_, 6));

    program_.requestClose(window_);
    EXPECT_EQ(program_.waitForExit(kStartLimitS), 0) << program_.log();
    double x = -1, y = -1;
    ASSERT_TRUE(qortest::storedPoint(program_.prefsPath(), "saved_position", x, y));
    EXPECT_NEAR(x, kLastX, 0.01);
    EXPECT_NEAR(y, kLastY, 0.01);
}

}  // namespace
