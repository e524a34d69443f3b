// The multi-head commands under Xvfb with the main window: the slave mode switch, the shared
// working-area settings dialog run by its menu command and read back from its live widgets, and the
// slave's take-over of the master's job against a scripted master; then against a real master (our
// command server with its shared areas on loopback) and a slave head's real client, and a master that
// drops the connection in the middle of a request.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/message_window.h"
#include "app/ui_value_gtk.h"
#include "commands/multi_head.h"
#include "commands/parking.h"
#include "config/prefs_paths.h"
#include "config/qorcontrol_prefs.h"
#include "dialogs/dialog_registry.h"
#include "jobs/job.h"
#include "remote/ctrl_server.h"
#include "remote/remote_shared_area_client.h"
#include "tests/commands/controller_moves.h"
#include "tests/commands/job_execution_fixture.h"
#include "tests/remote/ctrl_server_runner.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/dialogs/dialog_run_script.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/saved_picture.h"
#include "tests/support/jobs/fake_shared_area_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using jobexec::g_posts;
using testsupport::FakeSharedAreaClient;
using testsupport::PromptAnswer;
using testsupport::PromptRobot;
using Lines = std::vector<std::string>;
using testsupport::movesOf;

// The dialog helpers below find their widget through this lookup on each call, so they read and
// change the live dialog. g_shared_workarea_dialog must exist by then, which is why they are used
// inside a dialog step.
GtkWidget* areaWidget(const char* name) {
    return lookup_widget(g_shared_workarea_dialog, name);
}
bool toggleOn(const char* name) {
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(areaWidget(name)));
}
void setToggle(const char* name, bool on) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(areaWidget(name)), on);
}
double spinValue(const char* name) {
    return gtk_spin_button_get_value(GTK_SPIN_BUTTON(areaWidget(name)));
}
// GTK clamps the value to the spin button's range, so a test has to pick values inside it or it
// reads back another number.
void setAreaSpin(const char* name, double value) {
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(areaWidget(name)), value);
}
// The entry owns the text it returns, so it is copied into a string that outlives later edits of
// the entry.
std::string serverText() {
    return gtk_entry_get_text(GTK_ENTRY(areaWidget("server_entry")));
}
void clickArea(const char* button) {
    gtk_button_clicked(GTK_BUTTON(areaWidget(button)));
}

// Loads the preferences from disk on each call, so a test sees what was written and not just what
// is in memory. The tests read null as nothing having been saved.
std::unique_ptr<QorControlPrefs> savedPrefs() {
    return std::unique_ptr<QorControlPrefs>(QorControlPrefs::load(prefsFilePath().c_str()));
}

class MultiHeadCmdGui : public jobexec::JobExecutionGui {
  protected:
    void SetUp() override {
        JobExecutionGui::SetUp();
        installGtkUIValueHandlers();
    }
    // The dialog is held in a global that outlives the fixture. It is destroyed before the base
    // takes its part down, and the pointer is cleared so that the next test in this process does
    // not meet a dead widget.
    void TearDown() override {
        if (g_shared_workarea_dialog) {
            gtk_widget_destroy(g_shared_workarea_dialog);
            g_shared_workarea_dialog = nullptr;
        }
        JobExecutionGui::TearDown();
    }
    static bool slaveItemChecked() {
        return gtk_check_menu_item_get_active(
            GTK_CHECK_MENU_ITEM(lookup_widget(g_main_window, "multi_head_swa_slave")));
    }
    static std::string fileEntry() {
        return gtk_entry_get_text(GTK_ENTRY(lookup_widget(g_main_window, "file_entry")));
    }
    // Runs the menu command while the operator takes the step; the dialog is hidden afterwards.
    static void runAreaSettings(testsupport::DialogStep step) {
        // The script must stand before the menu command, because the step runs inside activate():
        // by the time that returns, the step has to have run exactly once and the dialog has to be
        // hidden again.
        testsupport::DialogRunScript script(g_shared_workarea_dialog, {std::move(step)});
        activate("multihead_shared_work_area_settings");
        EXPECT_EQ(script.ran(), 1u);
        EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_shared_workarea_dialog));
    }
};

TEST_F(MultiHeadCmdGui, SlaveModeNeedsSharedAreasAndNoCommandServer) {
    // Each row breaks one condition and keeps the other: first sharing is off with no server, then
    // sharing is on with a server present. A refusal therefore has a single cause.
    struct Case {
        bool shared;
        bool commandServer;
    } refused[] = {{false, false}, {true, true}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.commandServer);
        currentPrefs()->shared_wa_enabled = c.shared;
        std::unique_ptr<CtrlServer> server;
        if (c.commandServer) {
            server = std::make_unique<CtrlServer>(0, "127.0.0.1");
            g_command_server = server.get();
        }
        activate("multi_head_swa_slave");
        // The server object dies at the end of this pass, so the global that points at it is
        // cleared first. The checks that follow want a refusal to leave the menu item, the record
        // and the file as they were.
        g_command_server = nullptr;
        EXPECT_FALSE(slaveItemChecked());
        EXPECT_FALSE(currentPrefs()->shared_wa_slave);
        EXPECT_FALSE(savedPrefs());
    }

    currentPrefs()->shared_wa_enabled = true;
    // A job is loaded before the switch so that the last check has something to prove: entering
    // slave mode leaves no current job.
    squareJob();
    activate("multi_head_swa_slave");

    EXPECT_TRUE(slaveItemChecked());
    EXPECT_TRUE(currentPrefs()->shared_wa_slave);
    const std::unique_ptr<QorControlPrefs> saved = savedPrefs();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->shared_wa_slave);
    EXPECT_FALSE(currentJob());
}

TEST_F(MultiHeadCmdGui, TheSettingsDialogShowsAndStoresTheNineValues) {
    QorControlPrefs& prefs = *currentPrefs();
    prefs.shared_wa_enabled = true;
    // Slave mode is on at the start and the step below never touches it, so finding it off after
    // OK shows that switching sharing off took it along.
    prefs.shared_wa_slave = true;
    std::strcpy(prefs.shared_wa_server, "master-head");
    prefs.shared_wa_id = 1;
    // 120.5, like 99.25 further down, has an exact binary form, so the doubles can be compared
    // with plain equality. The fraction also shows that the spin button does not round to whole
    // millimetres.
    prefs.shared_wa_x_minus_ext = 120.5;
    prefs.shared_wa_x_plus_ext = 80;
    prefs.shared_wa_y_minus_ext = 30;
    prefs.shared_wa_y_plus_ext = 40;
    prefs.shared_wa_reverse_slave = true;
    prefs.shared_wa_percent_work = 60;
    // Longer than the record's server field: of the 600 characters typed, the first 511 have to
    // survive OK, cut off cleanly and not written past the field.
    const std::string longServer(600, 'm');

    runAreaSettings([&](GtkWidget*) {
        EXPECT_TRUE(toggleOn("enable_checkbutton"));
        EXPECT_EQ(serverText(), "master-head");
        EXPECT_EQ(spinValue("wa_id_spinbutton"), 1);
        EXPECT_EQ(spinValue("x_minus_ext_spinbutton"), 120.5);
        EXPECT_EQ(spinValue("x_plus_ext_spinbutton"), 80);
        EXPECT_EQ(spinValue("y_minus_ext_spinbutton"), 30);
        EXPECT_EQ(spinValue("y_plus_ext_spinbutton"), 40);
        EXPECT_TRUE(toggleOn("reverse_slave_checkbutton"));
        EXPECT_EQ(spinValue("share_percent_spinbutton"), 60);
        // Drawing happens in the main loop, so the pending events are worked off before the
        // picture is taken.
        EXPECT_TRUE(testsupport::pumpUntil([] { return !gtk_events_pending(); }));
        EXPECT_TRUE(testsupport::savePicture(g_shared_workarea_dialog,
                                             testsupport::artifactPath("cmd_shared_workarea_dialog.png")));
        gtk_entry_set_text(GTK_ENTRY(areaWidget("server_entry")), longServer.c_str());
        setAreaSpin("wa_id_spinbutton", 0);
        setAreaSpin("x_minus_ext_spinbutton", 99.25);
        setAreaSpin("y_plus_ext_spinbutton", 12);
        setToggle("reverse_slave_checkbutton", false);
        setAreaSpin("share_percent_spinbutton", 35);
        setToggle("enable_checkbutton", false);
        clickArea("okbutton10");
    });

    const QorControlPrefs& stored = *currentPrefs();  // the record the dialog's OK published
    EXPECT_EQ(std::string(stored.shared_wa_server), longServer.substr(0, 511));
    EXPECT_FALSE(stored.shared_wa_enabled);
    EXPECT_FALSE(stored.shared_wa_slave);
    EXPECT_EQ(stored.shared_wa_id, 0);
    EXPECT_EQ(stored.shared_wa_x_minus_ext, 99.25);
    // The step leaves this extension alone, so its 80 has to come back through the widget and OK
    // unchanged.
    EXPECT_EQ(stored.shared_wa_x_plus_ext, 80);
    EXPECT_EQ(stored.shared_wa_y_plus_ext, 12);
    EXPECT_FALSE(stored.shared_wa_reverse_slave);
    EXPECT_EQ(stored.shared_wa_percent_work, 35);
    const std::unique_ptr<QorControlPrefs> saved = savedPrefs();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->shared_wa_percent_work, 35);
    EXPECT_FALSE(saved->shared_wa_slave);
}

TEST_F(MultiHeadCmdGui, CancelChangesNothing) {
    QorControlPrefs& prefs = *currentPrefs();
    prefs.shared_wa_enabled = true;
    runAreaSettings([](GtkWidget*) {
        gtk_entry_set_text(GTK_ENTRY(areaWidget("server_entry")), "elsewhere");
        setToggle("enable_checkbutton", false);
        setAreaSpin("share_percent_spinbutton", 70);
        clickArea("cancelbutton10");
    });
    EXPECT_TRUE(prefs.shared_wa_enabled);
    // The test sets neither the server nor the percentage beforehand, so localhost and 52 are what
    // the record already held. The typed "elsewhere" and 70 must leave no trace.
    EXPECT_STREQ(prefs.shared_wa_server, "localhost");
    EXPECT_EQ(prefs.shared_wa_percent_work, 52);
    EXPECT_FALSE(savedPrefs());
}

// A master line of 50 mm along Y = 100 from x, for tool 1.
MasterPolyline masterLine(int id, double x) {
    // masterLine(2, 400), for example, runs from (400, 100) to (450, 100) and carries id 2.
    return {id, -1, 1, 10, {{x, 100, 0}, {x + 50, 100, 0}}};
}

// The master job's notice shows and stands: its run, only posted here, never ends.
void expectAnnounced(const PromptRobot& robot, int job) {
    // The notice comes up from the main loop, so the loop is pumped until the robot has noted it.
    // With the Wait answer the robot leaves it open, which is why done() has to stay false.
    EXPECT_TRUE(testsupport::pumpUntil([&] { return !robot.transcript().empty(); }));
    EXPECT_EQ(robot.transcript(), Lines{"message_dialog \"Slave Mode: Executing Master Job " +
                                        std::to_string(job) + "\" [info] -> wait"});
    EXPECT_FALSE(robot.done()) << "the notice stands while the job runs";
}

TEST_F(MultiHeadCmdGui, AnEmptyMasterJobRegistersTheHeadAndEmptiesTheFileEntry) {
    // This master has no polylines to hand out, so job 7 arrives empty. The square job loaded
    // below gives the take-over an earlier job to replace.
    FakeSharedAreaClient master;
    currentPrefs()->shared_wa_enabled = true;
    squareJob();

    runMasterJob(7, {0, 0, 0}, {100, 100, 0});

    ASSERT_TRUE(currentJob());
    EXPECT_STREQ(currentJob()->name, "Master/slave job 7");
    EXPECT_EQ(currentJob()->state, kJobEmpty);
    EXPECT_EQ(fileEntry(), "");
    // Even with nothing to cut the head reports its area, once, while no run is posted.
    EXPECT_EQ(master.requestsOf("requestArea").size(), 1u);
    EXPECT_EQ(g_posts, 0);
    EXPECT_FALSE(g_master_job_in_progress);
}

TEST_F(MultiHeadCmdGui, ALoadedMasterJobStartsAndIsAnnounced) {
    FakeSharedAreaClient master;
    // Both lines lie inside the 0 to 1000 box passed below, so both are expected in the loaded
    // job.
    master.master_polylines = {masterLine(1, 200), masterLine(2, 400)};
    PromptRobot robot({{"message_dialog", PromptAnswer::Wait}});

    runMasterJob(7, {0, 0, 0}, {1000, 1000, 0});

    EXPECT_EQ(g_posts, 1);
    EXPECT_EQ(fileEntry(), "[Master/slave job 7]");
    EXPECT_EQ(currentJob()->polylines.count, 2u);
    expectAnnounced(robot, 7);
    // The flag covers the take-over and not the run that follows it, so it is down again while the
    // notice still stands.
    EXPECT_FALSE(g_master_job_in_progress);
}

TEST_F(MultiHeadCmdGui, ASecondCallWhileTheFirstHomesReturnsAtOnce) {
    FakeSharedAreaClient master;
    // Having to home makes the first call stop at a question. The main loop keeps turning while
    // that question is open, and this gives the timer below its chance to call in a second time.
    controller().mustHome = true;
    int secondCalls = 0;
    const guint source = g_timeout_add(
        1,
        +[](gpointer calls) -> gboolean {
            // The call is made once, and only while the first is under way. The counter goes up
            // before the call, so a tick arriving from a main loop nested inside it would not call
            // again.
            if (g_master_job_in_progress && *static_cast<int*>(calls) == 0) {
                ++*static_cast<int*>(calls);
                runMasterJob(8, {0, 0, 0}, {1, 1, 0});
            }
            // The source stays alive until the test removes it by its id; returning FALSE would
            // destroy it early and leave g_source_remove with a stale id.
            return TRUE;
        },
        &secondCalls);
    PromptRobot robot({{"question_dialog", PromptAnswer::No}});

    runMasterJob(7, {0, 0, 0}, {1, 1, 0});
    g_source_remove(source);

    EXPECT_EQ(secondCalls, 1);
    EXPECT_EQ(
        robot.transcript(),
        Lines{"question_dialog \"Controller must return to origin before proceeding.\" [question] -> no"});
    // Neither call got as far as the master: the first ended at the operator's No, the second at
    // the flag. Job 8 must not have become the current job either.
    EXPECT_TRUE(master.log.empty());
    EXPECT_FALSE(currentJob() && std::strcmp(currentJob()->name, "Master/slave job 8") == 0);
    EXPECT_FALSE(g_master_job_in_progress);
}

// A real master: our command server with its shared areas on loopback; this head's real client as
// head 1 and another head's as head 0.
class MultiHeadCmdPeer : public MultiHeadCmdGui {
  protected:
    void SetUp() override {
        MultiHeadCmdGui::SetUp();
        QorControlPrefs& prefs = *currentPrefs();
        std::strcpy(prefs.server_username_a[0], "user1");
        std::strcpy(prefs.server_password_a[0], "secret1");
        prefs.limit_min = {0, 0, 0};
        prefs.limit_max = {1000, 1000, 100};
        prefs.shared_wa_enabled = true;
        prefs.park_pos = {900, 500, 0};
        // The order matters: the login is in the preferences before the server is made, and the
        // server exists before head() asks it for its port.
        server_ = std::make_unique<ctrltest::ServerRunner>();
        slave_ = head(1);
        g_remote_shared_area_client = slave_.get();
        g_shared_area_client = slave_.get();
        // This head stands at X 700, well clear of the strip from 100 to 300 that the tests give
        // to the other head.
        PathPoint at;
        at.x = 700;
        at.y = 500;
        controller().setMachinePosition(at);
    }
    // The globals are cleared before the client they point at is freed, and the client goes before
    // the server it talks to.
    void TearDown() override {
        g_remote_shared_area_client = nullptr;
        g_shared_area_client = nullptr;
        slave_.reset();
        server_.reset();
        MultiHeadCmdGui::TearDown();
    }
    // Makes a client with its own head id and the login set up above. server_ must already exist,
    // and the caller owns the result.
    std::unique_ptr<RemoteSharedAreaClient> head(int id) {
        RemoteSharedAreaSettings settings;
        settings.head_id = id;
        settings.host = "127.0.0.1";
        settings.port = server_->port();
        settings.user = "user1";
        settings.password = "secret1";
        return std::make_unique<RemoteSharedAreaClient>(settings);
    }
    Lines moves() { return movesOf(harness_.controller()); }

    std::unique_ptr<ctrltest::ServerRunner> server_;
    std::unique_ptr<RemoteSharedAreaClient> slave_;
};

TEST_F(MultiHeadCmdPeer, TheMasterGrantsAFreeParkPositionAndRefusesATakenOne) {
    auto other = head(0);
    point3d low{100, 0, 0}, high{300, 1000, 0};
    ASSERT_TRUE(other->requestArea(1, {200, 500, 0}, low, high));

    // The park position at X 900 lies outside the other head's strip of 100 to 300, so the master
    // has no reason to refuse it.
    activate("goto_park_position");

    ASSERT_FALSE(moves().empty());
    EXPECT_EQ(moves().back(), "moveToPoint 0 0 0 0 0 0 200");  // auto_park off: home

    // The other head now stands on the park position.
    controller().clearTrace();
    // This is the very point the other head registered. The trace was emptied just before, so any
    // move found below would have been made in spite of the refusal.
    currentPrefs()->park_pos = {200, 500, 0};
    PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
    activate("goto_park_position");
    EXPECT_EQ(robot.transcript(),
              Lines{"message_dialog \"Cannot obtain requested area from shared server\" [stop] -> ok"});
    EXPECT_TRUE(moves().empty());
}

TEST_F(MultiHeadCmdPeer, TheMastersJobShareReachesTheSlave) {
    // The master executes job 42 of four lines along Y = 100; both heads have their areas.
    auto job = std::make_shared<Job>();
    for (int i = 0; i < 4; ++i) {
        // The lines start at X 100, 300, 500 and 700, and each is 50 mm long; for i = 2 it runs
        // from 500 to 550. Their cut times of 1 to 4 add up to 10.
        const point3d points[] = {{100 + 200.0 * i, 100, 0}, {150 + 200.0 * i, 100, 0}};
        auto* line = new Polyline(2, points);
        job->addPolyline(line, 1, 0, 0, 0);
        line->id = i;
        line->cut_time = i + 1;
    }
    // Nothing is cut here: the state, the flag and the id are set by hand so that the job looks
    // like one the master is running.
    job->state = kJobExecuting;
    job->executing = true;
    job->id = 42;
    setCurrentJob(job);
    auto other = head(0);
    point3d low{0, 0, 0}, high{300, 1000, 0};
    ASSERT_TRUE(other->requestArea(1, {100, 500, 0}, low, high));
    // The two areas do not overlap: the other head holds X 0 to 300 and the slave 600 to 1000. The
    // first line lies in the one, the last line in the other.
    low = {600, 0, 0};
    high = {1000, 1000, 0};
    ASSERT_TRUE(slave_->requestArea(1, {700, 500, 0}, low, high));
    point3d start, end;
    // The master fills in start and end, and they go on unchanged to runMasterJob, as the bounds
    // of the slave's share.
    ASSERT_TRUE(slave_->requestJobShare(50, start, end));
    currentPrefs()->shared_wa_enabled = false;  // the start's own shared-area waits are the start's tests'
    PromptRobot robot({{"message_dialog", PromptAnswer::Wait}});

    runMasterJob(42, start, end);

    ASSERT_TRUE(currentJob());
    EXPECT_EQ(currentJob()->id, 42);
    EXPECT_TRUE(currentJob()->slave_job);
    // Where the master splits the job is its own affair. The test asks just for a real share: at
    // least one of the four lines, but not all of them.
    EXPECT_GT(currentJob()->polylines.count, 0u);
    EXPECT_LT(currentJob()->polylines.count, 4u);
    EXPECT_EQ(g_posts, 1);
    expectAnnounced(robot, 42);
}

// A master that logs the head in, refuses other questions and drops the connection when asked for an
// area.
class DroppingMaster {
  public:
    // The address leaves the port at 0, so the system picks a free one and getsockname reads it
    // back. The socket listens before the thread starts, so a client that connects at once waits
    // in the queue instead of being turned away.
    DroppingMaster() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 4);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // Shutting the listener down wakes the thread out of accept, which then fails and ends
    // serve(). It does not end a read on an open connection, so the clients must have closed
    // theirs before this, or the join would wait for them.
    ~DroppingMaster() {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    int port() const { return port_; }
    int drops() const { return drops_; }

  private:
    // Serves one connection at a time. After a drop it returns to accept, so a client that
    // connects again is welcomed and may be dropped again.
    void serve() {
        for (int connection; (connection = accept(listener_, nullptr, nullptr)) >= 0;) {
            const std::string welcome = "Welcome to qorcontrol version 1.0\r\nVantrel CNC command server\r\n";
            // Without MSG_NOSIGNAL, writing to a connection the client has already closed would
            // raise SIGPIPE and end the whole test program.
            send(connection, welcome.data(), welcome.size(), MSG_NOSIGNAL);
            for (std::string line; readLine(connection, line);) {
                // Searching backwards from position 0 can match only at the start of the line, so
                // this is a prefix test. The drop is counted before the connection closes, so it
                // is on record by the time the client notices.
                if (line.rfind("requestSharedWorkingArea", 0) == 0) {
                    ++drops_;
                    break;
                }
                const std::string reply =
                    strncasecmp(line.c_str(), "user", 4) == 0 ? "OK: Welcome\r\n" : "ERROR: Unknown\r\n";
                send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
            close(connection);
        }
    }
    // Reads byte by byte up to the newline, which is not kept; a carriage return before it stays
    // in the line and does not disturb the prefix tests. A closed or failed connection gives
    // false, and a half-read line is then ignored.
    static bool readLine(int connection, std::string& line) {
        line.clear();
        for (char c; recv(connection, &c, 1, 0) == 1;) {
            if (c == '\n') {
                return true;
            }
            line += c;
        }
        return false;
    }

    int listener_;
    int port_ = 0;
    // Written by the serving thread and read by the test's, hence atomic.
    std::atomic<int> drops_{0};
    std::thread thread_;
};

TEST_F(MultiHeadCmdPeer, AMasterThatDropsTheRequestRefusesTheParkAndNothingMoves) {
    DroppingMaster dropping;
    RemoteSharedAreaSettings settings;
    settings.host = "127.0.0.1";
    settings.port = dropping.port();
    settings.user = "user1";
    settings.password = "secret1";
    // Declared after the dropping master and so destroyed before it, which lets the master's
    // thread finish.
    RemoteSharedAreaClient client(settings);
    g_remote_shared_area_client = &client;
    g_shared_area_client = &client;
    // Two refusals are expected from one command: first the area for the move, then the
    // registration of the position where the head stays.
    PromptRobot robot({{"message_dialog", PromptAnswer::Ok}, {"message_dialog", PromptAnswer::Ok}});

    activate("goto_park_position");

    EXPECT_EQ(robot.transcript(),
              (Lines{"message_dialog \"Cannot obtain requested area from shared server\" [stop] -> ok",
                     "message_dialog \"Cannot register current position on shared server\" [stop] -> ok"}));
    EXPECT_TRUE(moves().empty());
    // A client may connect again and repeat its request, so the number of drops has a lower bound
    // but no exact value.
    EXPECT_GE(dropping.drops(), 1);
    // The client on this stack is about to go, so the globals return to the fixture's own client.
    g_remote_shared_area_client = slave_.get();
    g_shared_area_client = slave_.get();
}

}  // namespace
