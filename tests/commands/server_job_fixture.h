// The server job commands' tests: the job execution commands' window and harness, the production
// server's loopback stand-in (tests/remote/fake_qorprod.py) answering from a script the test writes,
// the program logged in as "user" with the password "pass" at the workplace "CUT 1", the real job
// reporter with a job log of the test's own, and an operator at the login dialog.
#pragma once

#include "commands/server_job_commands.h"
#include "config/qorcontrol_prefs.h"
#include "dialogs/dialog_registry.h"
#include "remote/job_event_log.h"
#include "remote/prod_server.h"
#include "tests/commands/job_file_fixture.h"

#include <functional>
#include <sstream>

namespace serverjob {

using jobfile::refusal;
using testsupport::PromptAnswer;
using testsupport::PromptRobot;
using Transcript = std::vector<std::string>;

// One request as the stand-in took it.
struct ServerRequest {
    std::string query;        // as received, still escaped
    std::string credentials;  // "user:pass" as python decodes the Basic header; "" without one
};

// Does what the test says with the login dialog each time it is on screen; without a say, cancels it,
// so a dialog no test expects can never hang one.
class LoginOperator {
  public:
    using Action = std::function<void(GtkWidget* dialog)>;
    explicit LoginOperator(Action action = cancel)
        : action_(std::move(action)), source_(g_timeout_add(20, tick, this)) {}
    ~LoginOperator() { g_source_remove(source_); }
    LoginOperator(const LoginOperator&) = delete;
    LoginOperator& operator=(const LoginOperator&) = delete;

    int shown() const { return shown_; }

    static GtkWidget* named(const char* name) { return lookup_widget(g_login_dialog, name); }
    static void cancel(GtkWidget*) { gtk_button_clicked(GTK_BUTTON(named("cancelbutton2"))); }
    // OK with the user name and password given.
    static Action answer(const std::string& user, const std::string& password) {
        return [user, password](GtkWidget*) {
            gtk_entry_set_text(GTK_ENTRY(named("username_entry")), user.c_str());
            gtk_entry_set_text(GTK_ENTRY(named("password_entry")), password.c_str());
            gtk_button_clicked(GTK_BUTTON(named("okbutton2")));
        };
    }

  private:
    static gboolean tick(gpointer data) {
        auto* self = static_cast<LoginOperator*>(data);
        const bool onScreen = g_login_dialog && GTK_WIDGET_MAPPED(g_login_dialog);
        if (onScreen && !self->answered_) {
            self->answered_ = true;  // once for each time it is shown
            ++self->shown_;
            self->action_(g_login_dialog);
        } else if (!onScreen) {
            self->answered_ = false;
        }
        return TRUE;
    }

    Action action_;
    int shown_ = 0;
    bool answered_ = false;
    guint source_;
};

class ServerJobGui : public jobfile::JobFileGui {
  protected:
    void SetUp() override {
        JobFileGui::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_FALSE(peer_.port().empty()) << "the production server's stand-in did not start";
        QorControlPrefs& prefs = *currentPrefs();
        std::snprintf(prefs.userver_url, sizeof prefs.userver_url, "%s", base().c_str());
        std::snprintf(prefs.username, sizeof prefs.username, "user");
        prefs.setServerPassword("pass");
        std::snprintf(g_workplace_name, sizeof g_workplace_name, "CUT 1");
        answer(200, cutJob(7));
        previousReporter_ = g_job_status_reporter;
        g_job_status_reporter = &reporter_;
    }
    void TearDown() override {
        g_job_status_reporter = previousReporter_;
        if (g_login_dialog) {
            gtk_widget_hide(g_login_dialog);
        }
        JobFileGui::TearDown();
    }

    std::string base() const { return "http://127.0.0.1:" + peer_.port() + "/qp"; }

    // How the stand-in answers from now on.
    void answer(int status, const std::string& body = "") {
        std::string script = "status " + std::to_string(status) + "\n";
        if (!body.empty()) {
            script += "body_file " + writeFile("body.bin", body) + "\n";
        }
        ASSERT_TRUE(testsupport::writeFile(script_, script));
    }
    // A cut job of material id with one line, and the elements given before the line.
    static std::string cutJob(int id, const std::string& elements = "") {
        return "<?xml version='1.0'?>\n<cutfile material='" + std::to_string(id) + "'>" + elements +
               "<tool id='1'><polyline tool='1'><point x='0' y='0'/><point x='10' y='0'/></polyline>"
               "</tool></cutfile>\n";
    }

    std::vector<ServerRequest> requests() const {
        std::vector<ServerRequest> all;
        std::istringstream lines(testsupport::readFile(record_));
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string address, path;
            ServerRequest request;
            std::getline(fields, address, '\t');
            std::getline(fields, path, '\t');
            std::getline(fields, request.query, '\t');
            std::getline(fields, request.credentials, '\t');
            all.push_back(request);
        }
        return all;
    }
    std::vector<std::string> queries() const {
        std::vector<std::string> all;
        for (const ServerRequest& request : requests()) {
            all.push_back(request.query);
        }
        return all;
    }

    static bool loggedIn() { return currentPrefs()->prod_server_password_given; }

    static constexpr const char* kNextJobQuery = "action=nextJob&workplace=CUT%201";
    static std::string geometryQuery(int material) {
        return "action=getGeometry&material=" + std::to_string(material) +
               "&workplace=CUT%201&application=qorcontrol";
    }

  private:
    std::string script_ = harness_.folder() + "/script.txt";
    std::string record_ = harness_.folder() + "/record.tsv";
    bool scripted_ = testsupport::writeFile(script_, "status 200\n");
    testsupport::PythonPeer peer_{"tests/remote/fake_qorprod.py", {script_, record_, "60"}};
    testsupport::ScopedEnv noProxy_{"no_proxy", "*"};
    testsupport::ScopedEnv noUser_{"QORPROD_USER", std::nullopt};
    testsupport::ScopedEnv noPassword_{"QORPROD_PASS", std::nullopt};
    JobEventLog jobLog_;
    ProdServerReporter reporter_{&jobLog_};
    JobStatusReporter* previousReporter_ = nullptr;
};

}  // namespace serverjob
