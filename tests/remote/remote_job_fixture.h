// A command server on loopback with one logged-in client, the recording controller as g_controller,
// and jobs built in the test as the current job, for the job and shared-area commands.
#pragma once

#include "control/controller.h"
#include "jobs/job.h"
#include "jobs/polyline.h"
#include "remote/ctrl_server.h"
#include "tests/remote/ctrl_test_client.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/control/virtual_clock.h"
#include "tests/support/program/recording_controller.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ctrltest {

class RemoteJobTest : public ::testing::Test {
  protected:
    RemoteJobTest() {
        std::strcpy(prefs_->server_username_a[0], "user1");
        std::strcpy(prefs_->server_password_a[0], "secret1");
        g_controller = &controller_;
    }
    ~RemoteJobTest() override {
        stopServer();
        setCurrentJob(nullptr);
        g_controller = nullptr;
    }

    // Closes the client and ends the server (its log is then complete); a later call makes new ones.
    void stopServer() {
        client_.reset();
        if (server_) {
            server_->requestStop();
            thread_.join();
            server_.reset();
        }
    }

    // Sends the command and returns its reply line, CR LF taken off.
    std::string ask(const std::string& command) { return client().ask(command); }
    struct Exchange {
        const char* command;
        const char* reply;
    };
    void expectReplies(const std::vector<Exchange>& exchanges) {
        for (const Exchange& exchange : exchanges) {
            EXPECT_EQ(ask(exchange.command), exchange.reply) << exchange.command;
        }
    }

    // The whole reply line with its CR LF, as the polyline replies are compared.
    std::string askRaw(const std::string& command) {
        client().send(command + "\r\n");
        return client().line();
    }

    // The server, serving on a thread of its own from the first call.
    CtrlServer& server() {
        if (!server_) {
            server_ = std::make_unique<CtrlServer>(0, "127.0.0.1");
            thread_ = std::thread([this] { server_->run(); });
        }
        return *server_;
    }

    TestClient& client() {
        if (!client_) {
            client_ = std::make_unique<TestClient>(server().boundPort());
            client_->welcome();
            EXPECT_EQ(client_->ask("USER user1 secret1"), "OK: Welcome");
        }
        return *client_;
    }

    // A line of the points with the head tool, as a reader adds it; its id follows its slot.
    static Polyline* line(const std::vector<point3d>& points, int tool = 1) {
        auto* polyline = new Polyline(int(points.size()), points.data());
        polyline->tool = tool;
        return polyline;
    }

    // A ready job of the lines, made the current job.
    std::shared_ptr<Job> installJob(const std::vector<Polyline*>& lines) {
        auto job = std::make_shared<Job>();
        for (Polyline* polyline : lines) {
            const int id = int(job->polylines.count);
            job->addPolyline(polyline, polyline->tool, polyline->speed, 0, 0);
            if (polyline->id < 0) {
                polyline->id = id;
            }
        }
        setCurrentJob(job);
        return job;
    }

    testsupport::ScopedPrefs prefs_;
    testsupport::VirtualClock clock_;
    testsupport::RecordingController controller_;

  private:
    std::unique_ptr<CtrlServer> server_;
    std::thread thread_;
    std::unique_ptr<TestClient> client_;
};

}  // namespace ctrltest
