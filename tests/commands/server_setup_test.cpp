// The command server's set-up as the operator meets it: the real server_dialog run by its menu command
// under Xvfb, edited and answered from inside its run; what reaches the preferences for each answer;
// the hidden passwords; and a command server made from the saved preferences taking the new account.
#include <gtest/gtest.h>

#include "app/ui_value_gtk.h"
#include "app/widget_lookup.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "dialogs/dialog_registry.h"
#include "remote/ctrl_server.h"
#include "settings/server_setup.h"
#include "tests/commands/command_test_helpers.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/dialogs/dialog_run_script.h"
#include "tests/support/dialogs/event_senders.h"
#include "tests/support/dialogs/widget_readers.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/saved_picture.h"
#include "tests/support/temp_dir.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Looks the widget up in whatever g_server_dialog holds at the moment of the call, so nothing
// found for one test's dialog is carried over to the next, which TearDown destroys.
GtkWidget* serverWidget(const std::string& name) {
    return lookup_widget(g_server_dialog, name.c_str());
}

// Replaces the whole text instead of adding to it, so an empty string clears the entry.
void typeIntoServer(const std::string& entry, const std::string& text) {
    gtk_entry_set_text(GTK_ENTRY(serverWidget(entry)), text.c_str());
}

// Returns a copy, because GTK owns the buffer behind the pointer and a later edit may change or
// free it.
std::string textOf(const std::string& entry) {
    return gtk_entry_get_text(GTK_ENTRY(serverWidget(entry)));
}

// The clicked signal is emitted synchronously, so the button's handlers have run when this
// returns. The radio buttons go through here as well: a click selects one, and a click on the
// selected one leaves it selected.
void clickServerButton(const char* button) {
    gtk_button_clicked(GTK_BUTTON(serverWidget(button)));
}

class ServerSetupTest : public testsupport::GuiTest {
  protected:
    // Puts a known account into slot 0, which the dialog shows as row 1, and starts from the deny
    // rule. g_save_on_exit is cleared so that a test finding it true knows that an answer in the
    // dialog set it.
    void SetUp() override {
        GuiTest::SetUp();
        installGtkUIValueHandlers();
        g_save_on_exit = false;
        prefs().server_allow_first = false;
        std::strcpy(prefs().server_username_a[0], "alice");
        std::strcpy(prefs().server_password_a[0], "alice-pw");
    }
    void TearDown() override {
        // The dialog is a global that outlives the test. Clearing the pointer after the destroy
        // keeps the next test from touching a dead widget.
        if (g_server_dialog) {
            gtk_widget_destroy(g_server_dialog);
            g_server_dialog = nullptr;
        }
        g_save_on_exit = true;
    }

    // Asks for the current preferences on every call, so after setCurrentPrefs it yields the new
    // object. A reference kept from an earlier call would still mean the old one.
    static QorControlPrefs& prefs() { return *currentPrefs(); }

    // Runs the menu command while the operator takes the steps; the dialog is hidden afterwards.
    static void runSetup(std::vector<testsupport::DialogStep> steps) {
        // Taken before the move below, which leaves the vector without a dependable size.
        const size_t count = steps.size();
        testsupport::DialogRunScript script(g_server_dialog, std::move(steps));
        on_server_setup_activate(nullptr, nullptr);
        // The expectations live inside the steps, so a step that was never reached would pass
        // silently without this count.
        EXPECT_EQ(script.ran(), count);
        EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_server_dialog));
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it is in place for the
    // whole test. Its folder holds the files the account test writes.
    testsupport::CommandHarness harness_;
};

class ServerSetupGui : public ServerSetupTest {};

TEST_F(ServerSetupGui, CancelAfterEditsKeepsThePreferences) {
    // A copy made before the run, to compare with what the preferences hold after the cancel.
    const std::string allowAddress = prefs().server_allow_addr;
    runSetup({[](GtkWidget*) {
        EXPECT_EQ(textOf("user1_entry"), "alice");
        typeIntoServer("user1_entry", "mallory");
        typeIntoServer("pass1_entry", "guess");
        typeIntoServer("allow_addr_entry", "10.0.0.1");
        clickServerButton("allow_radiobutton");
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(serverWidget("log_checkbutton")), TRUE);
        clickServerButton("cancelbutton3");
    }});
    EXPECT_STREQ(prefs().server_username_a[0], "alice");
    EXPECT_STREQ(prefs().server_password_a[0], "alice-pw");
    EXPECT_EQ(prefs().server_allow_addr, allowAddress);
    EXPECT_FALSE(prefs().server_allow_first);
    EXPECT_FALSE(prefs().server_log_requests);
    // Still false as SetUp left it: a cancel does not ask for the preferences to be saved.
    EXPECT_FALSE(g_save_on_exit);

    // The next opening shows the preferences again, not what was typed before the cancel.
    runSetup({[](GtkWidget*) {
        EXPECT_EQ(textOf("user1_entry"), "alice");
        EXPECT_TRUE(testsupport::isActive(serverWidget("deny_radiobutton")));
        clickServerButton("cancelbutton3");
    }});
}

TEST_F(ServerSetupGui, ApplyStoresAndKeepsTheDialogOpenAndALaterCancelKeepsWhatApplyStored) {
    bool storedWhileOpen = false;
    // Apply does not end the dialog's run, so both steps happen within one opening. The last step
    // has to close the dialog, or the menu command would not return.
    runSetup({[](GtkWidget*) {
                  typeIntoServer("user3_entry", "carol");
                  typeIntoServer("pass3_entry", "carol-pw");
                  clickServerButton("applybutton1");
              },
              [&storedWhileOpen](GtkWidget*) {
                  // Noted in the second step, when Apply has been handled but the dialog is still
                  // up; after the run it would be too late to tell. Row 3 is account 2.
                  storedWhileOpen = GTK_WIDGET_VISIBLE(g_server_dialog) &&
                                    std::strcmp(prefs().server_username_a[2], "carol") == 0;
                  typeIntoServer("user3_entry", "dave");
                  clickServerButton("cancelbutton3");
              }});
    EXPECT_TRUE(storedWhileOpen);
    // "dave" was typed after Apply and then cancelled, so "carol" has to survive.
    EXPECT_STREQ(prefs().server_username_a[2], "carol");
    EXPECT_STREQ(prefs().server_password_a[2], "carol-pw");
    EXPECT_TRUE(g_save_on_exit);
}

TEST_F(ServerSetupGui, TheDefaultRuleShowsAndStoresDenyAsZeroAndAllowAsOne) {
    // One opening per row: the rule stored beforehand, the button that must show it, the button
    // clicked, the rule after OK. In the first, false shows deny, allow is clicked and true is
    // stored. The last clicks the button already selected, which must not flip the rule.
    const struct {
        bool stored;
        const char* shown;
        const char* chosen;
        bool expected;
    } cases[] = {
        {false, "deny_radiobutton", "allow_radiobutton", true},
        {true, "allow_radiobutton", "deny_radiobutton", false},
        {true, "allow_radiobutton", "allow_radiobutton", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        prefs().server_allow_first = c.stored;
        runSetup({[&c](GtkWidget*) {
            EXPECT_TRUE(testsupport::isActive(serverWidget(c.shown)));
            clickServerButton(c.chosen);
            clickServerButton("okbutton3");
        }});
        EXPECT_EQ(prefs().server_allow_first, c.expected);
    }
}

// The close request counts as OK: it stores, and starts nothing else.
TEST_F(ServerSetupGui, TextsAreCutToTheirFieldsAndTheWindowsCloseStoresThem) {
    runSetup({[](GtkWidget*) {
        // Both 40-character texts are longer than their fields: 31 characters stay, and the last
        // byte is left for the terminator. Likewise 255 of the log file's 300 characters stay. Row
        // 10 is account 9, the last one.
        typeIntoServer("user1_entry", std::string(40, 'u'));
        typeIntoServer("pass10_entry", std::string(40, 'p'));
        typeIntoServer("deny_mask_entry", "255.255.255.0");
        typeIntoServer("logfile_entry", std::string(300, 'l'));
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(serverWidget("log_checkbutton")), TRUE);
        testsupport::sendDelete(g_server_dialog);
    }});
    EXPECT_EQ(std::string(prefs().server_username_a[0]), std::string(31, 'u'));
    EXPECT_EQ(std::string(prefs().server_password_a[9]), std::string(31, 'p'));
    EXPECT_STREQ(prefs().server_deny_mask, "255.255.255.0");
    EXPECT_EQ(std::string(prefs().server_logfile), std::string(255, 'l'));
    EXPECT_TRUE(prefs().server_log_requests);
    EXPECT_TRUE(g_save_on_exit);
}

// Each of the ten rows is its own account: the fill and the read step one account a row.
TEST_F(ServerSetupGui, EveryAccountRowShowsItsAccountAndThePasswordsStayInvisible) {
    // Every account gets its own name and password, so a row tied to the wrong account shows up.
    for (int i = 0; i < QorControlPrefs::kAccounts; ++i) {
        std::snprintf(prefs().server_username_a[i], 32, "name%d", i);
        std::snprintf(prefs().server_password_a[i], 32, "secret%d", i);
    }
    const std::string shot = testsupport::artifactPath("server_setup.png");
    // Removes a picture left by an earlier run, so the check at the end proves that this run wrote
    // one.
    std::filesystem::remove(shot);
    runSetup({[&shot](GtkWidget*) {
        for (int row = 1; row <= QorControlPrefs::kAccounts; ++row) {
            SCOPED_TRACE(row);
            GtkWidget* password = serverWidget(numbered("pass%d_entry", row));
            // Rows count from 1 and accounts from 0: row 3 shows "name2" and "secret2".
            EXPECT_EQ(textOf(numbered("user%d_entry", row)), numbered("name%d", row - 1));
            EXPECT_EQ(textOf(numbered("pass%d_entry", row)), numbered("secret%d", row - 1));
            EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(password)));
            // The layout holds the text the entry draws, while gtk_entry_get_text returns the real
            // password even when it is hidden.
            const std::string drawn = pango_layout_get_text(gtk_entry_get_layout(GTK_ENTRY(password)));
            EXPECT_EQ(drawn.find("secret"), std::string::npos) << drawn;
            typeIntoServer(numbered("user%d_entry", row), numbered("user-%d", row));
        }
        // Lets the pending redraws finish, so the picture shows the edited names.
        EXPECT_TRUE(testsupport::pumpUntil([] { return !gtk_events_pending(); }));
        EXPECT_TRUE(testsupport::savePicture(g_server_dialog, shot));
        clickServerButton("okbutton3");
    }});
    for (int i = 0; i < QorControlPrefs::kAccounts; ++i) {
        EXPECT_EQ(std::string(prefs().server_username_a[i]), numbered("user-%d", i + 1));
        // The passwords were not edited, so OK has to store their real text and not the characters
        // drawn in its place.
        EXPECT_EQ(std::string(prefs().server_password_a[i]), numbered("secret%d", i));
    }
    EXPECT_TRUE(std::filesystem::exists(shot));
}

// What a client's session gets from a command server made from the current preferences on a free
// loopback port; the client is python3's socket module, sending each line of lines (ended by '|') with
// CR LF.
std::string serverSession(const std::string& lines) {
    // Port 0 lets the system choose a free port; boundPort() below tells the client which one it
    // got.
    CtrlServer server(0, "127.0.0.1");
    if (server.stopRequested()) {
        return "no server";
    }
    // The server needs its own thread, because this one blocks reading the client's output.
    std::thread loop([&server] { server.run(); });
    // The lines stand between single quotes in a shell command, so they must not contain one, and
    // '|' cannot be part of a name or password. The timeout ends the client if the server falls
    // silent for 20 seconds.
    const std::string command =
        "python3 -c 'import socket, sys\n"
        "s = socket.create_connection((\"127.0.0.1\", " +
        std::to_string(server.boundPort()) +
        "))\n"
        "s.settimeout(20)\n"
        "s.sendall(sys.argv[1].replace(\"|\", \"\\r\\n\").encode())\n"
        "while (data := s.recv(65536)):\n"
        "    sys.stdout.buffer.write(data)' '" +
        lines + "'";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[4096];
        size_t n;
        // Reads until the client exits, which it does once the server closes the connection; the
        // lines should therefore end with EXIT.
        while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
            output.append(chunk, n);
        }
        pclose(pipe);
    }
    // The stop has to come before the join, which waits for run() to return. The thread uses the
    // local server by reference, so it must be finished before this function returns.
    server.requestStop();
    loop.join();
    return output;
}

class ServerSetupPeer : public ServerSetupTest {};

TEST_F(ServerSetupPeer, AServerMadeFromTheSavedPreferencesTakesTheNewAccountOnly) {
    constexpr const char* kNewPassword = "n3w-Secret!";
    // Opened before the set-up runs, so it covers the dialog as well as the session.
    testsupport::ScopedLog log;
    const std::string serverLog = harness_.folder() + "/server.log";
    runSetup({[&serverLog](GtkWidget*) {
        typeIntoServer("user2_entry", "operator");
        typeIntoServer("pass2_entry", kNewPassword);
        typeIntoServer("user1_entry", "");  // the old account goes
        typeIntoServer("allow_addr_entry", "127.0.0.1");
        typeIntoServer("allow_mask_entry", "255.255.255.255");
        typeIntoServer("deny_addr_entry", "0.0.0.0");
        typeIntoServer("deny_mask_entry", "0.0.0.0");
        clickServerButton("allow_radiobutton");
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(serverWidget("log_checkbutton")), TRUE);
        typeIntoServer("logfile_entry", serverLog);
        clickServerButton("okbutton3");
    }});

    const std::string saved = harness_.folder() + "/qorcontrol.rc";
    // The account goes through the file and back before the server sees it, so a field lost in
    // saving or loading fails the login below.
    QorControlPrefs::save(currentPrefs().get(), saved.c_str());
    struct stat status {};
    ASSERT_EQ(stat(saved.c_str(), &status), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    std::shared_ptr<QorControlPrefs> reloaded(QorControlPrefs::load(saved.c_str()));
    ASSERT_TRUE(reloaded);
    // Must precede serverSession, whose server is made from the current preferences.
    setCurrentPrefs(reloaded);

    const std::string session =
        serverSession("USER alice alice-pw|USER operator " + std::string(kNewPassword) + "|EXIT|");
    // One connection carries all three lines: the old account is refused, the new one is still
    // welcomed after that refusal, and EXIT is answered. The leading CR LF requires the refusal to
    // start a line of its own.
    EXPECT_NE(session.find("\r\nERROR: Invalid Login\r\nOK: Welcome\r\nOK: ByeBye\r\n"), std::string::npos)
        << session;

    const std::string serverLogText = testsupport::readFile(serverLog);
    // Shows that the server did write its log, so the absence of the passwords below is not just
    // an empty file.
    EXPECT_NE(serverLogText.find("Login failed for user alice"), std::string::npos) << serverLogText;
    for (const std::string& text : {serverLogText, log.text()}) {
        EXPECT_EQ(text.find(kNewPassword), std::string::npos) << text;
        EXPECT_EQ(text.find("alice-pw"), std::string::npos) << text;
    }
}

}  // namespace
