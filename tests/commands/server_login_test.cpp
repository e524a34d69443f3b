// The production-server login on the live dialog: what the operator types reaches the server as Basic
// credentials and nowhere else, a cancel or a refused login leaves the operator logged out, and a
// download asked for while the dialog is open does not open it a second time.
#include "platform/program_log.h"
#include "tests/commands/server_job_fixture.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/dialogs/event_senders.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/saved_picture.h"

#include <gdk/gdkkeysyms.h>

namespace serverjob {
namespace {

using ServerLoginGui = ServerJobGui;

GtkWidget* focused(GtkWidget* dialog) {
    return gtk_window_get_focus(GTK_WINDOW(dialog));
}

void typeKeys(GtkWidget* dialog, const std::string& text) {
    for (char key : text) {
        ASSERT_TRUE(testsupport::sendKey(dialog, gdk_unicode_to_keyval(key)));
    }
}

// The operator types the user name, Enter, the password, Enter, as on the keyboard; the dialog is
// saved once both are typed.
TEST_F(ServerLoginGui, TheTypedLoginIsSentAsBasicCredentialsAndKeptOnlyInThePreferences) {
    currentPrefs()->setServerPassword("");
    std::snprintf(currentPrefs()->username, sizeof currentPrefs()->username, "%s", "");
    std::string title;
    bool hidden = false;
    LoginOperator loginOperator([&](GtkWidget* dialog) {
        title = gtk_label_get_text(GTK_LABEL(LoginOperator::named("server_name")));
        GtkWidget* password = LoginOperator::named("password_entry");
        hidden = !gtk_entry_get_visibility(GTK_ENTRY(password));
        EXPECT_EQ(focused(dialog), LoginOperator::named("username_entry"));
        typeKeys(dialog, "u");
        ASSERT_TRUE(testsupport::sendKey(dialog, GDK_Return));
        EXPECT_EQ(focused(dialog), password) << "Enter in the user name goes on to the password";
        typeKeys(dialog, "p");
        EXPECT_TRUE(testsupport::pumpUntil([] { return !gtk_events_pending(); }));
        EXPECT_TRUE(testsupport::savePicture(dialog, testsupport::artifactPath("cmd_server_login.png")));
        ASSERT_TRUE(testsupport::sendKey(dialog, GDK_Return));
    });
    PromptRobot robot({});
    downloadNextJob(-1, true);
    EXPECT_EQ(loginOperator.shown(), 1);
    EXPECT_EQ(title, "Login into server: " + base());
    EXPECT_TRUE(hidden);
    ASSERT_EQ(requests().size(), 1u);
    // python decodes "authorization: Basic dTpw" into this.
    EXPECT_EQ(requests()[0].credentials, "u:p");
    EXPECT_STREQ(currentPrefs()->username, "u");
    EXPECT_STREQ(currentPrefs()->prod_server_password, "p");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(LoginOperator::named("password_entry"))), "")
        << "the dialog keeps no copy of the password";
    ASSERT_TRUE(currentJob());
    EXPECT_EQ(currentJob()->id, 7);
}

TEST_F(ServerLoginGui, ACancelledLoginFetchesNothingAndSaysNothing) {
    const std::shared_ptr<Job> old = squareJob();
    currentPrefs()->setServerPassword("");
    LoginOperator loginOperator;
    PromptRobot robot({});
    on_pool_server_jobs_activate(nullptr, nullptr);
    EXPECT_EQ(loginOperator.shown(), 1);
    EXPECT_FALSE(loggedIn());
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(currentJob(), old);
}

// A timer or the command server may ask for a download while the dialog runs the main loop.
TEST_F(ServerLoginGui, ADownloadAskedForDuringTheLoginReturnsAtOnce) {
    currentPrefs()->setServerPassword("");
    bool returned = false;
    LoginOperator loginOperator([&](GtkWidget* dialog) {
        downloadNextJob(-1, false);
        returned = true;
        LoginOperator::answer("user", "pass")(dialog);
    });
    PromptRobot robot({});
    downloadNextJob(-1, true);
    EXPECT_TRUE(returned);
    EXPECT_EQ(loginOperator.shown(), 1);
    EXPECT_EQ(requests().size(), 1u);
    EXPECT_TRUE(loggedIn());
}

// A refused login forgets the password, so the next download asks again; neither the password nor
// its Base64 reaches the program log.
TEST_F(ServerLoginGui, ARefusedLoginAsksAgainAndTheCredentialsNeverReachTheLog) {
    currentPrefs()->setServerPassword("Wz7-secret");
    answer(401);
    LoginOperator loginOperator(LoginOperator::answer("user", "Wz7-secret"));
    {
        PromptRobot robot({{"message_dialog", PromptAnswer::Ok}, {"message_dialog", PromptAnswer::Ok}});
        downloadNextJob(-1, true);
        EXPECT_EQ(robot.transcript().front(), refusal("Login error !"));
    }
    EXPECT_FALSE(loggedIn());
    EXPECT_STREQ(currentPrefs()->prod_server_password, "");
    EXPECT_EQ(loginOperator.shown(), 0);

    answer(200, cutJob(7));
    PromptRobot robot({});
    downloadNextJob(-1, true);
    EXPECT_EQ(loginOperator.shown(), 1);
    EXPECT_TRUE(loggedIn());
    ASSERT_EQ(requests().size(), 2u);
    EXPECT_EQ(requests()[1].credentials, "user:Wz7-secret");
    const std::string logged = log_.text();
    for (const char* secret : {"Wz7-secret", "dXNlcjpXejctc2VjcmV0", "uthorization"}) {
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
    }
}

// Without the stand-in, whose process would hold the dying child's output open until it ends.
class ServerLoginGuiDeathTest : public testsupport::GuiTest {
  protected:
    testsupport::ScopedPrefs prefs_;
};

TEST_F(ServerLoginGuiDeathTest, ALoginDialogWithoutItsFieldsEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GtkWidget* built = g_login_dialog;
    g_login_dialog = gtk_dialog_new();
    EXPECT_EXIT(
        {
            g_log_file = stderr;
            askServerLogin();
        },
        testing::ExitedWithCode(1), "Error: Cannot find login dialog items !");
    gtk_widget_destroy(g_login_dialog);
    g_login_dialog = built;
}

}  // namespace
}  // namespace serverjob
