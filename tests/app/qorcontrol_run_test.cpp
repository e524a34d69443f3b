// The qorcontrol program started and stopped as an operator does: under the tests' X display, on the
// demo profile, with a job from the command line or closed through its window. What it leaves behind
// (exit status, log, preferences file and backup, what the process list shows) is read back.
#include "tests/app/qorcontrol_process.h"
#include "tests/app/stored_point.h"

#include "remote/ctrl_server.h"
#include "tests/remote/ctrl_test_client.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using qortest::demoProfile;
using qortest::QorcontrolProcess;
using qortest::storedPoint;
using testsupport::readFile;
using testsupport::writeFile;

// Generous limits: a sanitized program starting GTK on a loaded machine.
constexpr int kRunStartLimitS = 60;
constexpr int kCommandLineJobLimitS = 110;

// A short plot in plotter units of 1/1000 inch (the demo profile's resolution), ending away from its
// start.
const char kShortPlot[] = "IN;SP1;PU400,400;PD800,400,800,600;PU;SP;\n";

// The last coordinate pair of the plot's PU and PD commands, in mm.
bool lastPlotPoint(const std::string& plot, double& x, double& y) {
    std::stringstream commands(plot);
    std::string command;
    bool found = false;
    while (std::getline(commands, command, ';')) {
        if (command.size() < 3 || (command.rfind("PU", 0) != 0 && command.rfind("PD", 0) != 0)) {
            continue;
        }
        std::stringstream numbers(command.substr(2));
        std::string a, b;
        while (std::getline(numbers, a, ',') && std::getline(numbers, b, ',')) {
            x = std::stod(a) * 25.4 / 1000;
            y = std::stod(b) * 25.4 / 1000;
            found = true;
        }
    }
    return found;
}

// The program's command line as the process list shows it, words joined by blanks.
std::string processCommandLine(pid_t pid) {
    std::string text = readFile("/proc/" + std::to_string(pid) + "/cmdline");
    for (char& c : text) {
        c = c == '\0' ? ' ' : c;
    }
    return text;
}

// The device markers the controller holds in the program's c:/temp.
int deviceMarkers(const QorcontrolProcess& program) {
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(program.file("drives/c/temp"), error)) {
        count += entry.path().filename().string().rfind("QorControlDeviceLock", 0) == 0;
    }
    return count;
}

// Closes the program through its main window and returns its exit status.
int closeThroughWindow(QorcontrolProcess& program) {
    const unsigned long window = program.findWindow(kRunStartLimitS);
    EXPECT_NE(window, 0u) << "the main window appeared";
    program.requestClose(window);
    return program.waitForExit(kRunStartLimitS);
}

TEST(QorcontrolRunGui, HelpWritesTheUsageToTheLogAndEndsWithStatusZero) {
    QorcontrolProcess program;
    ASSERT_TRUE(program.start({"-h"}));
    EXPECT_EQ(program.waitForExit(kRunStartLimitS), 0);
    EXPECT_NE(program.log().find("usage: qorcontrol [-f] [-m] [-n] [-x] [-a] [file]\n"), std::string::npos)
        << program.log();
}

TEST(QorcontrolRunGui, ClosedByItsWindowItSavesThePreferencesAndReleasesTheDevice) {
    QorcontrolProcess program;
    ASSERT_TRUE(writeFile(program.prefsPath(), demoProfile()));
    ASSERT_TRUE(program.start({}));
    ASSERT_NE(program.findWindow(kRunStartLimitS), 0u);
    EXPECT_EQ(deviceMarkers(program), 1) << "the controller holds the device";
    EXPECT_EQ(closeThroughWindow(program), 0);
    EXPECT_EQ(deviceMarkers(program), 0) << "the controller was destroyed at the end";
    EXPECT_EQ(readFile(program.backupPath()), demoProfile());
    double x = -1, y = -1;
    EXPECT_TRUE(storedPoint(program.prefsPath(), "saved_position", x, y)) << "the whole record was written";
}

TEST(QorcontrolRunGui, ACommandLineJobRunsThenQuitsAndLeavesTheProfileAlone) {
    QorcontrolProcess program;
    ASSERT_TRUE(writeFile(program.prefsPath(), demoProfile()));
    ASSERT_TRUE(writeFile(program.file("short.plt"), kShortPlot));
    // Without "-n" the machine homes before the job, unasked; the demo profile holds the home the
    // simulated drives report, so homing changes nothing stored either.
    ASSERT_TRUE(program.start({"-x", program.file("short.plt")}, {"QORCONTROL_AUTO_HOME=1"}));
    EXPECT_EQ(program.waitForExit(kCommandLineJobLimitS), 0);
    EXPECT_EQ(readFile(program.prefsPath()), demoProfile());
    EXPECT_EQ(readFile(program.backupPath()), "");
}

// The picture is owed whether the screenshot watch saw the job run or the job ran whole before its
// first look (as on a loaded machine): then the main loop's end at the job's end takes it.
TEST(QorcontrolRunGui, WithoutHomingAPlotRunsQuitsAndSavesItsLastPointAndItsPicture) {
    const struct {
        const char* what;
        const char* picture;
        std::vector<std::string> environment;
    } rows[] = {
        {"the watch looks during the job", "qorcontrol_after_job.png", {}},
        // The first look comes only after the program's wait has given up.
        {"the job ends before the watch's first look",
         "qorcontrol_after_unwatched_job.png",
         {"QORCONTROL_SCREENSHOT_LOOK_MS=" + std::to_string(2 * kCommandLineJobLimitS * 1000)}},
    };
    double plotX = 0, plotY = 0;
    ASSERT_TRUE(lastPlotPoint(kShortPlot, plotX, plotY));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QorcontrolProcess program;
        ASSERT_TRUE(writeFile(program.prefsPath(), demoProfile()));
        ASSERT_TRUE(writeFile(program.file("short.plt"), kShortPlot));
        const std::string screenshot = testsupport::artifactPath(row.picture);
        std::remove(screenshot.c_str());
        std::vector<std::string> environment = row.environment;
        environment.push_back("QORCONTROL_SCREENSHOT=" + screenshot);
        ASSERT_TRUE(program.start({"-n", "-x", program.file("short.plt")}, environment));
        ASSERT_EQ(program.waitForExit(kCommandLineJobLimitS), 0) << program.log();
        EXPECT_EQ(qortest::windowPictureFault(screenshot), "");
        double savedX = -1, savedY = -1;
        ASSERT_TRUE(storedPoint(program.prefsPath(), "saved_position", savedX, savedY));
        EXPECT_NEAR(savedX, plotX, 0.01);
        EXPECT_NEAR(savedY, plotY, 0.01);
    }
}

TEST(QorcontrolRunGui, WithoutHomingThePositionSavedAtTheLastExitIsTakenAgain) {
    QorcontrolProcess program;
    std::string profile = demoProfile();
    const std::string end = "</object>";
    profile.insert(profile.rfind(end), "<point3d name=\"saved_position\" x=\"30\" y=\"40\" z=\"0\"/>\n");
    ASSERT_TRUE(writeFile(program.prefsPath(), profile));
    ASSERT_TRUE(program.start({"-n"}));
    EXPECT_EQ(closeThroughWindow(program), 0);
    double x = -1, y = -1;
    ASSERT_TRUE(storedPoint(program.prefsPath(), "saved_position", x, y));
    EXPECT_NEAR(x, 30, 0.01);
    EXPECT_NEAR(y, 40, 0.01);
}

TEST(QorcontrolRunGui, ThePasswordShowsAsAsterisksAndNeverReachesTheLog) {
    QorcontrolProcess program;
    ASSERT_TRUE(writeFile(program.prefsPath(), demoProfile()));
    ASSERT_TRUE(program.start({"-p", "secret"}));
    ASSERT_NE(program.findWindow(kRunStartLimitS), 0u);
    std::string shown;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kRunStartLimitS);
    while ((shown = processCommandLine(program.pid())).find("******") == std::string::npos &&
           std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_NE(shown.find(" -p ******"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("secret"), std::string::npos) << shown;
    EXPECT_EQ(closeThroughWindow(program), 0);
    EXPECT_EQ(program.log().find("secret"), std::string::npos);
    EXPECT_EQ(readFile(program.prefsPath()).find("secret"), std::string::npos)
        << "the password is never stored";
}

TEST(QorcontrolRunGui, UnreadablePreferencesStartOnTheDefaultsWithoutAMessage) {
    QorcontrolProcess program;
    ASSERT_TRUE(writeFile(program.prefsPath(), "this is no preferences file"));
    ASSERT_TRUE(program.start({}));
    const unsigned long window = program.findWindow(kRunStartLimitS);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(program.windowMapped(window, kRunStartLimitS));
    EXPECT_EQ(closeThroughWindow(program), 0) << "no message waits for OK";
    double x = -1, y = -1;
    EXPECT_TRUE(storedPoint(program.prefsPath(), "saved_position", x, y)) << "the defaults were saved";
}

TEST(QorcontrolRunGui, WithoutTheGuiNoWindowShowsButTheCommandPortAccepts) {
    QorcontrolProcess program;
    ASSERT_TRUE(writeFile(program.prefsPath(), demoProfile()));
    ASSERT_TRUE(program.start({"-nogui"}));
    const unsigned long window = program.findWindow(kRunStartLimitS);
    ASSERT_NE(window, 0u) << "the window is made, then hidden";
    std::unique_ptr<ctrltest::TestClient> client;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kRunStartLimitS);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        client = std::make_unique<ctrltest::TestClient>(program.port());
    } while (!client->connected() && std::chrono::steady_clock::now() < end);
    ASSERT_TRUE(client->connected());
    EXPECT_FALSE(client->welcome()[0].empty());
    EXPECT_FALSE(program.windowMapped(window));
    program.requestClose(window);
    EXPECT_EQ(program.waitForExit(kRunStartLimitS), 0);
}

}  // namespace
