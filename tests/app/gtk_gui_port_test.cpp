// The GTK side of the GUI port: work handed over from another thread runs on the GTK thread, a
// waiting caller returns only once it ran, and a call from the GTK thread itself cannot deadlock.
#include <gtest/gtest.h>

#include "app/gtk_gui_port.h"
#include "remote/gui_port.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"

#include <atomic>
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

TEST_F(GtkGuiPortGui, WorkFromAnotherThreadRunsOnTheGtkThread) {
    const std::thread::id gtkThread = std::this_thread::get_id();
    std::thread::id waitedOn;
    std::thread::id postedOn;
    std::atomic<bool> waitedReturned{false};
    std::atomic<bool> posted{false};
    std::thread caller([&] {
        g_gui_port->runAndWait([&] { waitedOn = std::this_thread::get_id(); });
        waitedReturned = true;  // waitedOn was written before this
        g_gui_port->post([&] {
            postedOn = std::this_thread::get_id();
            posted = true;
        });
    });
    EXPECT_TRUE(testsupport::pumpUntil([&] { return waitedReturned && posted; }));
    caller.join();
    EXPECT_EQ(waitedOn, gtkThread);
    EXPECT_EQ(postedOn, gtkThread);
}

TEST_F(GtkGuiPortGui, AWaitingCallOnTheGtkThreadRunsAtOnce) {
    bool ran = false;
    g_gui_port->runAndWait([&] { ran = true; });
    EXPECT_TRUE(ran);
}

}  // namespace
