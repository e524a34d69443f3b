// The GTK port as the command server uses it, on the real main loop: its idle sources come ahead of
// default-priority idle work, a waiting post returns only after its work ran (or when the server
// stops), and a post without a wait lets the command reply before the GUI thread has run anything.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/gtk_gui_port.h"
#include "app/main_window.h"
#include "app/work_area_view.h"
#include "config/prefs_paths.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/controller_use.h"
#include "remote/ctrl_server.h"
#include "remote/gui_port.h"
#include "remote/remote_request.h"
#include "tests/remote/ctrl_server_runner.h"
#include "tests/remote/ctrl_test_client.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/dialogs/dialog_dump.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/saved_picture.h"
#include "tests/support/program/recording_controller.h"
#include "tests/support/temp_dir.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

class RemoteGuiPortGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        installGtkGuiPort();
        std::strcpy(prefs_->server_username_a[0], "user1");
        std::strcpy(prefs_->server_password_a[0], "secret1");
        prefs_->driver_type = 0;
        // The folder of the device markers a rebuilt controller writes.
        std::filesystem::create_directories(profile_.path() + "/c/temp");
    }
    void TearDown() override { g_gui_port = nullptr; }

    testsupport::TempDir profile_;
    testsupport::ScopedEnv profileEnv_{"USERPROFILE", profile_.path()};
    testsupport::ScopedEnv drivesEnv_{"QORCONTROL_DRIVES", profile_.path()};
    testsupport::ScopedLog log_;
    testsupport::ScopedPrefs prefs_;
};

gboolean remoteGuiPortTestRecord(gpointer data) {
    static_cast<std::vector<std::string>*>(data)->push_back("default idle");
    return G_SOURCE_REMOVE;
}

TEST_F(RemoteGuiPortGui, PostedWorkRunsAheadOfDefaultIdleWorkAddedBeforeIt) {
    std::vector<std::string> order;
    g_idle_add(remoteGuiPortTestRecord, &order);
    g_gui_port->post([&] { order.push_back("posted"); });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "default idle"}));
}

TEST_F(RemoteGuiPortGui, AWaitingPostReturnsOnlyAfterItsWorkRanWithTheRequestSet) {
    CtrlServer server(0, "127.0.0.1");
    CtrlConnection connection;
    std::atomic<bool> ran{false};
    std::atomic<bool> requestSeen{false};
    std::atomic<bool> returned{false};
    std::atomic<bool> ranWhenReturned{false};
    std::thread caller([&] {
        const bool done = remotePostAndWait(server, connection, [&] {
            requestSeen = g_remote_request == &connection;
            ran = true;
        });
        ranWhenReturned = done && ran;
        returned = true;
    });
    EXPECT_TRUE(testsupport::pumpUntil([&] { return returned.load(); }));
    caller.join();
    EXPECT_TRUE(ranWhenReturned);
    EXPECT_TRUE(requestSeen);
    EXPECT_EQ(g_remote_request, nullptr);
}

TEST_F(RemoteGuiPortGui, StoppingTheServerEndsAPendingWait) {
    CtrlServer server(0, "127.0.0.1");
    CtrlConnection connection;
    std::atomic<bool> ran{false};
    bool done = true;
    // The main loop does not run here, so only the stop can end the wait.
    std::thread caller([&] { done = remotePostAndWait(server, connection, [&] { ran = true; }); });
    server.requestStop();
    caller.join();
    EXPECT_FALSE(done);
    EXPECT_FALSE(ran);
    EXPECT_EQ(g_remote_request, nullptr);
    // The work given up on still runs once the loop is idle, and frees what it holds.
    EXPECT_TRUE(testsupport::pumpUntil([&] { return ran.load(); }));
}

TEST_F(RemoteGuiPortGui, AReloadRepliesAtOnceAndTheWindowShowsTheNewController) {
    {
        QorControlPrefs file;
        file.driver_type = 0;
        file.interface_base_port = 4711;
        QorControlPrefs::save(&file, prefsFilePath().c_str());
    }
    g_controller = new testsupport::RecordingController;
    QorControl* const before = g_controller;
    GtkWidget* window = create_main_window();
    prefs_->limit_min = {0, 0, 0};
    prefs_->limit_max = {1000, 500, 0};
    ASSERT_TRUE(testsupport::showAsBuilt(window));
    {
        ctrltest::ServerRunner server;
        ctrltest::TestClient client(server.port());
        client.welcome();
        ASSERT_EQ(client.ask("USER user1 secret1"), "OK: Welcome");
        // The GTK thread runs nothing while the command is answered.
        EXPECT_EQ(client.ask("reloadCtrlConfig"), "OK");
        EXPECT_EQ(g_controller, before);
        EXPECT_TRUE(testsupport::pumpUntil([&] { return g_controller != before && g_controller; }));
    }
    EXPECT_EQ(g_controller->deviceNumber, 4711);
    EXPECT_NE(log_.text().find("Reload Preferences\n"), std::string::npos);
    EXPECT_TRUE(testsupport::savePicture(window, testsupport::artifactPath("remote_reload.png")));
    gtk_widget_destroy(window);
    g_main_window = nullptr;
    replaceController(nullptr);
}

}  // namespace
