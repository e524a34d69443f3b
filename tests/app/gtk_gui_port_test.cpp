// The GTK side of the GUI port: work handed over from another thread runs on the GTK thread and finds
// what its caller wrote before, a waiting caller returns only once it ran, and a call from the GTK
// thread itself cannot deadlock. The thread pass runs these under ThreadSanitizer.
#include <gtest/gtest.h>

#include "app/command_server_thread.h"
#include "app/gtk_gui_port.h"
#include "remote/gui_port.h"
#include "tests/app/message_text.h"
#include "tests/app/taken_server_port.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/watchdog.h"

#include <functional>
#include <string>
#include <thread>

namespace {

class GtkGuiPortGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        installGtkGuiPort();
    }
    void TearDown() override { g_gui_port = nullptr; }
};

gboolean gtkGuiPortTestNothing(gpointer) {
    return G_SOURCE_REMOVE;
}

// The id of the next source attached to the default context: GLib numbers them in turn.
guint nextSourceId() {
    const guint id = g_idle_add(gtkGuiPortTestNothing, nullptr);
    g_source_remove(id);
    return id + 1;
}

// Waits without running the main loop until the source is attached. GLib wakes a loop that waits in
// poll() through an eventfd, which ThreadSanitizer takes for ordering; with no iteration running when
// the source comes, there is no wake-up, and only the hand-over's own lock or atomic orders what the
// work reads, so a hand-over without one is reported every time.
bool attachedWithNoLoopRunning(guint id) {
    const testsupport::Stopwatch waited;
    while (!g_main_context_find_source_by_id(nullptr, id)) {
        if (waited.seconds() > testsupport::kWatchdogSeconds) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// What a caller wrote before it handed work over, and what the work found on the GTK thread. Plain
// fields: nothing but the hand-over orders them.
struct Handed {
    int written = 0;
    int found = 0;
    std::thread::id ranOn;

    void find() {
        found = written;
        ranOn = std::this_thread::get_id();
    }
};

TEST_F(GtkGuiPortGui, WorkFromAnotherThreadRunsOnTheGtkThreadWithWhatItsCallerWrote) {
    const qortest::TakenServerPort taken;
    const std::string notice = "The command server cannot listen on port " + std::to_string(taken.port) +
                               " (see the log): remote commands are not served.";
    Handed posted, waited;
    const struct {
        const char* way;
        std::function<void()> handOver;  // on a caller thread of its own
        std::function<bool()> arrived;   // on the GTK thread
    } rows[] = {
        {"post",
         [&] {
             posted.written = 7;
             g_gui_port->post([&] { posted.find(); });
         },
         [&] { return posted.found == 7; }},
        {"run and wait",
         [&] {
             waited.written = 8;
             g_gui_port->runAndWait([&] { waited.find(); });
         },
         [&] { return waited.found == 8; }},
        // The server's thread hands over the port it could not listen on.
        {"the server's notice", [] { EXPECT_TRUE(startCommandServerThread(false)); },
         [&] { return g_message_dialog && messageText() == notice; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.way);
        const guint source = nextSourceId();
        std::thread caller(row.handOver);
        EXPECT_TRUE(attachedWithNoLoopRunning(source));
        EXPECT_TRUE(testsupport::pumpUntil(row.arrived));
        caller.join();  // only now: the join orders the caller's writes too
    }
    EXPECT_EQ(posted.ranOn, std::this_thread::get_id());
    EXPECT_EQ(waited.ranOn, std::this_thread::get_id());
    EXPECT_TRUE(stopCommandServer(testsupport::kWatchdogMs));
}

TEST_F(GtkGuiPortGui, AWaitingCallOnTheGtkThreadRunsAtOnce) {
    bool ran = false;
    g_gui_port->runAndWait([&] { ran = true; });
    EXPECT_TRUE(ran);
}

}  // namespace
