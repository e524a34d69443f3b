// The operator's program itself, as sanitized as its build (the ThreadSanitizer pass builds it so),
// with a loopback client that keeps asking for the status, the job's progress and the position while
// the program's workers run the machine. A sanitizer's report changes the program's exit status, so a
// clean end with status 0 is what these tests ask for.
#include "tests/app/program_on_screen.h"
#include "tests/app/qorcontrol_process.h"

#include "tests/remote/ctrl_test_client.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using qortest::QorcontrolProcess;

// Generous limits: a program under ThreadSanitizer starting GTK on a loaded machine.
constexpr int kBesideStartLimitS = 120;
constexpr int kBesideRunLimitS = 300;

// The suppressions of the libraries outside the project, for a program built with ThreadSanitizer
// (ignored by the other sanitizers).
std::string threadOptions() {
    return std::string("TSAN_OPTIONS=suppressions=") + std::getenv("QOR_SOURCE_DIR") +
           "/tests/support/tsan.supp";
}

// Starts the program on the demo profile with the tests' account, with these words and variables.
bool startOnTheDemoProfile(QorcontrolProcess& program, const std::vector<std::string>& words,
                           std::vector<std::string> environment = {}) {
    environment.push_back(threadOptions());
    // GLib's slice allocator passes its blocks between threads under locks of its own, which the
    // thread checker cannot see; through malloc it sees each block's reuse for what it is.
    environment.push_back("G_SLICE=always-malloc");
    return testsupport::writeFile(program.prefsPath(), qortest::demoProfileWithOperatorAccount()) &&
           program.start(words, environment);
}

// A logged-in client of the program's command server, once the server accepts.
std::unique_ptr<ctrltest::TestClient> loggedInClient(const QorcontrolProcess& program) {
    std::unique_ptr<ctrltest::TestClient> client;
    qortest::waitUntil(kBesideStartLimitS, [&] {
        client = std::make_unique<ctrltest::TestClient>(program.port());
        return client->connected();
    });
    if (!client->connected()) {
        return nullptr;
    }
    client->welcome();
    return client->ask(qortest::kOperatorLogin) == "OK: Welcome" ? std::move(client) : nullptr;
}

// What the polls saw of the job.
struct PolledJob {
    int polls = 0;
    bool executingSeen = false;  // a progress reply with the job executing
};

// Asks for the status, the job's progress and the position in turn until the program ends the
// connection (its end), or at most limitS seconds.
PolledJob pollUntilTheEnd(ctrltest::TestClient& client, int limitS) {
    PolledJob seen;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limitS);
    while (std::chrono::steady_clock::now() < end) {
        for (const char* command : {"getStatus", "getJobProgress", "getPosition"}) {
            const std::string reply = client.ask(command);
            if (reply.empty()) {
                return seen;
            }
            ++seen.polls;
            seen.executingSeen |= reply.find(" Status=2 ") != std::string::npos;
        }
    }
    return seen;
}

// The sample job `make run` runs, started at once without homing and saved as a picture at its end,
// as the program ends then.
TEST(ProgramBesideWorkersGui, TheSampleJobRunsWhileAClientPollsAndTheProgramEndsClean) {
    QorcontrolProcess program;
    const std::string job = std::string(std::getenv("QOR_SOURCE_DIR")) + "/samples/frame.cnc";
    const std::string screenshot = testsupport::artifactPath("program_beside_workers_end.png");
    std::remove(screenshot.c_str());
    ASSERT_TRUE(startOnTheDemoProfile(program, {"-n", "-x", job}, {"QORCONTROL_SCREENSHOT=" + screenshot}));
    const std::unique_ptr<ctrltest::TestClient> client = loggedInClient(program);
    ASSERT_TRUE(client);
    const PolledJob seen = pollUntilTheEnd(*client, kBesideRunLimitS);
    EXPECT_TRUE(seen.executingSeen) << "polled beside the running job, " << seen.polls << " replies";
    EXPECT_EQ(program.waitForExit(kBesideRunLimitS), 0) << program.log();
    EXPECT_EQ(qortest::windowPictureFault(screenshot), "");
}

// A homing the command server runs on a thread of its own for one client while another polls; then the
// operator closes the program.
TEST(ProgramBesideWorkersGui, AServersHomingRunsWhileAnotherClientPollsAndTheProgramEndsClean) {
    QorcontrolProcess program;
    ASSERT_TRUE(startOnTheDemoProfile(program, {"-n"}));
    const std::unique_ptr<ctrltest::TestClient> homing = loggedInClient(program);
    const std::unique_ptr<ctrltest::TestClient> polling = loggedInClient(program);
    ASSERT_TRUE(homing && polling);

    ASSERT_TRUE(homing->send("moveHome\r\n"));
    int polls = 0;
    while (homing->nothingPending() && !polling->ask("getStatus").empty()) {
        polling->ask("getPosition");
        polling->ask("getJobProgress");
        ++polls;
    }
    EXPECT_EQ(homing->line(), "OK: Home\r\n") << polls << " polls beside it";

    const unsigned long window = program.findWindow(kBesideStartLimitS);
    ASSERT_NE(window, 0u);
    program.requestClose(window);
    EXPECT_EQ(program.waitForExit(kBesideRunLimitS), 0) << program.log();
}

// One thing the client has the window do, and what the client then polls for beside it, with the
// status and the job's progress, until seen holds of its reply (and of the first reply it had).
struct WindowStep {
    std::string command;
    std::string polled;  // empty: nothing to wait for
    std::function<bool(const std::string& reply, const std::string& first)> seen;
};

// The polled reply holds text (or, not shown, no longer holds it).
std::function<bool(const std::string&, const std::string&)> replyShows(const std::string& text,
                                                                       bool shown = true) {
    return [text, shown](const std::string& reply, const std::string&) {
        return (reply.find(text) != std::string::npos) == shown;
    };
}

// The polled reply is no longer what it was first (a position the jog left).
bool replyChanged(const std::string& reply, const std::string& first) {
    return reply != first;
}

// Polls beside the step's work until its reply is seen; false when the program stopped answering
// or the limit passed first.
bool pollBeside(ctrltest::TestClient& client, const WindowStep& step) {
    const std::string first = client.ask(step.polled);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kBesideRunLimitS);
    while (std::chrono::steady_clock::now() < end) {
        const std::string reply = client.ask(step.polled);
        if (reply.empty() || client.ask("getStatus").empty() || client.ask("getJobProgress").empty()) {
            return false;
        }
        if (step.seen(reply, first)) {
            return true;
        }
    }
    return false;
}

struct WindowRun {
    const char* name;
    std::vector<WindowStep> steps;
};

// Work of the window's own, asked for through the command server's GUI callback, with a client
// polling beside its worker; then the operator closes the program.
TEST(ProgramBesideWorkersGui, TheWindowsWorkRunsWhileAClientPollsAndTheProgramEndsClean) {
    const std::string job = std::string(std::getenv("QOR_SOURCE_DIR")) + "/samples/frame.cnc";
    const std::vector<WindowRun> runs = {
        {"the execution-time estimate",
         {{"openJobFile " + job, "", nullptr},
          {"executeGUICallback calculate_exec_time main_window", "getFormValues message_dialog info_label",
           replyShows("Aprox. Execution time")},
          {"executeGUICallback message_ok_button message_dialog", "getOpenDialogs",
           replyShows("message_dialog", false)}}},
        {"a jog",
         {{"executeGUICallback manual_jog main_window", "getOpenDialogs", replyShows("jog_dialog")},
          {"executeGUICallback x_right_button#1 jog_dialog", "getPosition", replyChanged},
          {"executeGUICallback x_right_button#0 jog_dialog", "", nullptr},
          {"executeGUICallback cancelbutton5 jog_dialog", "getOpenDialogs",
           replyShows("jog_dialog", false)}}},
    };
    for (const WindowRun& run : runs) {
        SCOPED_TRACE(run.name);
        QorcontrolProcess program;
        ASSERT_TRUE(startOnTheDemoProfile(program, {"-n"}));
        const std::unique_ptr<ctrltest::TestClient> client = loggedInClient(program);
        ASSERT_TRUE(client);
        for (const WindowStep& step : run.steps) {
            ASSERT_EQ(client->ask(step.command).rfind("OK: ", 0), 0u) << step.command;
            EXPECT_TRUE(step.polled.empty() || pollBeside(*client, step)) << step.command;
        }
        // A hidden dialog does not mean its worker let the machine go, and a close meanwhile is
        // refused ("Controller is running !"): the operator closes the idle program.
        EXPECT_TRUE(pollBeside(*client, {"", "getStatus", replyShows("running=0")}));
        const unsigned long window = program.findWindow(kBesideStartLimitS);
        ASSERT_NE(window, 0u);
        program.requestClose(window);
        EXPECT_EQ(program.waitForExit(kBesideRunLimitS), 0) << program.log();
    }
}

}  // namespace
