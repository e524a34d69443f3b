// The configuration reload a remote client asks for: the command replies at once, the work runs on
// the "GUI" thread of the recording port, and it waits for a running controller to stop. The
// controllers are real heap objects, replaced as the program replaces them, so the sanitizer sees a
// reply from a freed controller.
#include <gtest/gtest.h>

#include "app/config_reload.h"
#include "config/prefs_paths.h"
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "control/controller.h"
#include "control/controller_use.h"
#include "jobs/job.h"
#include "program/cnc_program.h"
#include "tests/remote/ctrl_server_runner.h"
#include "tests/remote/ctrl_test_client.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/control/virtual_clock.h"
#include "tests/support/program/recording_controller.h"
#include "tests/support/remote/recording_gui_port.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

void writeText(const std::string& path, const char* text) {
    std::ofstream(path) << text;
}

// A gate the port's thread waits at, so commands queue up behind it as behind a busy main loop.
class PortGate {
  public:
    void closeOn(testsupport::RecordingGuiPort& port) {
        port.post([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            opened_.wait(lock, [this] { return open_; });
        });
    }
    void open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

class RemoteReload : public ::testing::Test {
  protected:
    RemoteReload() {
        std::strcpy(prefs_->server_username_a[0], "user1");
        std::strcpy(prefs_->server_password_a[0], "secret1");
        prefs_->driver_type = 0;
        // The folder of the device markers a rebuilt controller writes.
        std::filesystem::create_directories(profile_.path() + "/c/temp");
        g_controller = new testsupport::RecordingController;
        port_.setReload([this] {
            ++reloadCalls_;
            return reloadPreferences();
        });
    }
    ~RemoteReload() override {
        clients_.clear();
        server_.reset();
        port_.drain();
        replaceController(nullptr);
        setCurrentToolbox(nullptr);
    }

    ctrltest::TestClient& client(size_t index = 0) {
        if (!server_) {
            server_ = std::make_unique<ctrltest::ServerRunner>();
        }
        while (clients_.size() <= index) {
            clients_.push_back(std::make_unique<ctrltest::TestClient>(server_->port()));
            clients_.back()->welcome();
            EXPECT_EQ(clients_.back()->ask("USER user1 secret1"), "OK: Welcome");
        }
        return *clients_[index];
    }

    // A preferences file for the reload, told apart by its interface base port.
    static void writePrefsFile(int basePort) {
        QorControlPrefs prefs;
        prefs.driver_type = 0;
        prefs.interface_base_port = basePort;
        QorControlPrefs::save(&prefs, prefsFilePath().c_str());
    }

    testsupport::TempDir profile_;
    testsupport::ScopedEnv profileEnv_{"USERPROFILE", profile_.path()};
    testsupport::ScopedEnv drivesEnv_{"QORCONTROL_DRIVES", profile_.path()};
    testsupport::ScopedLog log_;
    testsupport::VirtualClock clock_;
    testsupport::ScopedPrefs prefs_;
    testsupport::RecordingGuiPort port_{true};
    std::atomic<int> reloadCalls_{0};
    std::unique_ptr<ctrltest::ServerRunner> server_;
    std::vector<std::unique_ptr<ctrltest::TestClient>> clients_;
};

TEST_F(RemoteReload, ARunningControllerRefusesAndNothingIsReloaded) {
    writePrefsFile(4711);
    QorControl* const before = g_controller;
    before->beginWork(before->running);
    EXPECT_EQ(client().ask("reloadCtrlConfig"), "ERROR: Controller is running");
    port_.drain();
    EXPECT_EQ(reloadCalls_, 0);
    EXPECT_EQ(g_controller, before);
    EXPECT_EQ(log_.text().find("Reload Preferences"), std::string::npos);
    before->endWork(before->running);
}

TEST_F(RemoteReload, AnIdleControllerIsRebuiltFromTheFile) {
    writePrefsFile(4711);
    const unsigned generation = controllerGeneration();
    EXPECT_EQ(client().ask("reloadCtrlConfig"), "OK");
    port_.drain();
    EXPECT_EQ(countOf(log_.text(), "Reload Preferences\n"), 1);
    ASSERT_NE(currentPrefs(), nullptr);
    EXPECT_EQ(currentPrefs()->interface_base_port, 4711);
    ASSERT_NE(g_controller, nullptr);
    EXPECT_NE(controllerGeneration(), generation) << "rebuilt (the new one may take the old one's address)";
    EXPECT_EQ(g_controller->deviceNumber, 4711);
    // The server keeps answering over the new controller.
    EXPECT_EQ(client().ask("isExecutingJob"), "Not Running");
}

TEST_F(RemoteReload, AnUnreadableFileGivesTheDefaults) {
    writeText(prefsFilePath(), "not a preferences file");
    prefs_->interface_base_port = 4711;
    EXPECT_EQ(client().ask("reloadCtrlConfig"), "OK");
    port_.drain();
    ASSERT_NE(currentPrefs(), nullptr);
    EXPECT_EQ(currentPrefs()->interface_base_port, QorControlPrefs().interface_base_port);
    EXPECT_NE(g_controller, nullptr);
}

TEST_F(RemoteReload, AJobStartedBeforeTheIdlePassDelaysTheReloadToItsEnd) {
    writePrefsFile(4711);
    QorControl* const before = g_controller;
    PortGate gate;
    gate.closeOn(port_);
    EXPECT_EQ(client().ask("reloadCtrlConfig"), "OK");
    before->beginWork(before->running);  // the job starts before the GUI thread comes to the reload
    gate.open();
    while (reloadCalls_ < 3) {
        std::this_thread::yield();
    }
    EXPECT_EQ(g_controller, before);
    EXPECT_EQ(log_.text().find("Reload Preferences"), std::string::npos);
    const unsigned generation = controllerGeneration();
    before->endWork(before->running);  // the job ends
    port_.drain();
    EXPECT_NE(controllerGeneration(), generation);
    EXPECT_EQ(countOf(log_.text(), "Reload Preferences\n"), 1);
}

TEST_F(RemoteReload, TwoRequestsBeforeTheFirstRanEachRunOnceInOrder) {
    writePrefsFile(4711);
    PortGate gate;
    gate.closeOn(port_);
    EXPECT_EQ(client().ask("reloadCtrlConfig"), "OK");
    EXPECT_EQ(client().ask("reloadCtrlConfig"), "OK");
    gate.open();
    port_.drain();
    EXPECT_EQ(reloadCalls_, 2);
    EXPECT_EQ(countOf(log_.text(), "Reload Preferences\n"), 2);
}

// ASan reports a status reply read from a freed controller or a freed preferences record.
TEST_F(RemoteReload, AHundredReloadsWhileAnotherClientPolls) {
    writePrefsFile(4711);
    prefs_->interface_base_port = 4711;
    setCurrentToolbox(std::make_shared<ToolBoxTable>());
    writeText(toolboxFilePath(), "not a warehouse");
    ctrltest::TestClient& poller = client(1);
    std::atomic<bool> done{false};
    std::atomic<int> badReplies{0};
    std::thread reader([&] {
        while (!done) {
            const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
            const std::shared_ptr<ToolBoxTable> table = currentToolbox();
            if (!prefs || prefs->interface_base_port != 4711 || !table) {
                ++badReplies;
            }
        }
    });
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(client().ask("reloadCtrlConfig"), "OK");
        port_.post([] { idleReloadToolbox(); });
        const std::string status = poller.ask("isExecutingJob");
        if (status != "Not Running") {
            ++badReplies;
        }
    }
    port_.drain();
    done = true;
    reader.join();
    EXPECT_EQ(reloadCalls_, 100);
    EXPECT_EQ(badReplies, 0);
}

// A program of many short zigzag moves, so that its reload takes a while.
std::string zigzagProgram(int moves) {
    std::string text = "G90 G1 F1000\n";
    for (int i = 1; i <= moves; ++i) {
        text += "X" + std::to_string(i) + " Y" + std::to_string(i % 2 * 5) + "\n";
    }
    return text;
}

// The program is read again on the window's thread (the work origins changed) while a client asks for
// the job's progress and its lines: each reply counts the whole program, never a reload's half-read
// actions or length. The thread checker reports a reader that does not wait for the reload.
TEST_F(RemoteReload, AProgramReloadedWhileAClientAsksForTheJobsProgressAndLines) {
    const std::string path = profile_.file("zigzag.cnc");
    writeText(path, zigzagProgram(2000).c_str());
    auto job = std::make_shared<Job>();
    job->cnc_program = std::make_unique<CncProgram>(path.c_str(), nullptr, false, nullptr, false);
    job->state = kJobReady;
    setCurrentJob(job);
    const int lines = job->cnc_program->buildPreview();
    char total[64];
    std::snprintf(total, sizeof total, " TotalPerim=%.3lf", job->cnc_program->total_length);
    point3d origins[7];
    std::copy(std::begin(prefs_->cnc_coordsys), std::end(prefs_->cnc_coordsys), origins);
    ctrltest::TestClient& asking = client();
    int partReplies = 0;
    for (int i = 0; i < 50; ++i) {
        port_.post([&job, &origins] { job->applyWorkOrigins(origins); });
        const std::string progress = asking.ask("getJobProgress");
        const std::string count = asking.ask("getJobNLines");
        if (progress.find(total) == std::string::npos || count != "OK: NLines " + std::to_string(lines)) {
            ++partReplies;
            ADD_FAILURE() << progress << "\n" << count;
        }
    }
    port_.drain();
    EXPECT_EQ(partReplies, 0);
    setCurrentJob(nullptr);
}

TEST_F(RemoteReload, TheWarehouseReload) {
    auto current = std::make_shared<ToolBoxTable>();
    current->entries[3].holder = 1;
    current->setToolInUse(3);
    setCurrentToolbox(current);

    // A file that cannot be read keeps the table; a running controller keeps it until it stops.
    writeText(toolboxFilePath(), "not a warehouse");
    EXPECT_FALSE(idleReloadToolbox());
    EXPECT_EQ(currentToolbox(), current);
    EXPECT_EQ(countOf(log_.text(), "Reload Toolbox\n"), 1);

    ToolBoxTable saved;
    saved.entries[3].holder = 1;
    saved.entries[3].comp_h = 12.5;
    ASSERT_TRUE(ToolBoxTable::saveFile(&saved, toolboxFilePath().c_str()));
    g_controller->beginWork(g_controller->running);
    EXPECT_TRUE(idleReloadToolbox());
    EXPECT_EQ(currentToolbox(), current);
    g_controller->endWork(g_controller->running);

    EXPECT_FALSE(idleReloadToolbox());
    const std::shared_ptr<ToolBoxTable> reloaded = currentToolbox();
    ASSERT_NE(reloaded, current);
    EXPECT_EQ(reloaded->entries[3].comp_h, 12.5);
    EXPECT_EQ(reloaded->tool_in_use, 3);
    EXPECT_EQ(current->tool_in_use, 3);  // a holder of the old table still reads it whole
}

}  // namespace
