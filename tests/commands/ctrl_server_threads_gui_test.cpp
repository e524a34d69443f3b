// The window beside a remote command that waits or moves: Settings OK and the reload are refused at
// once, while the command still holds the controller, instead of waiting for its end.
#include "tests/commands/settings_dialog_frame_fixture.h"

#include "app/config_reload.h"
#include "control/controller_factory.h"
#include "remote/remote_motion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the command server's thread of a waiting command holds: the controller, taken for work, and
// (unless the work only just took it) the count of remote work. It lets go when released, or after
// the watchdog, telling which.
class RemoteWorkHold {
  public:
    explicit RemoteWorkHold(bool counted) : counted_(counted) {
        if (counted_) {
            ++g_remote_works_running;
        }
        thread_ = std::thread([this] {
            const ControllerUse controller(ControllerHold::kWork);
            std::unique_lock<std::mutex> lock(mutex_);
            held_ = bool(controller);
            heldChanged_.notify_all();
            releasedByTest_ = heldChanged_.wait_for(lock, std::chrono::seconds(testsupport::kWatchdogSeconds),
                                                    [this] { return released_; });
        });
        std::unique_lock<std::mutex> lock(mutex_);
        heldChanged_.wait(lock, [this] { return held_.has_value(); });
    }
    ~RemoteWorkHold() { release(); }

    bool held() const { return held_.value_or(false); }
    // False when the hold ended by the watchdog: whatever was asked meanwhile waited for it.
    bool release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            released_ = true;
            heldChanged_.notify_all();
        }
        if (thread_.joinable()) {
            thread_.join();
            if (counted_) {
                --g_remote_works_running;
            }
        }
        return releasedByTest_;
    }

  private:
    const bool counted_;
    std::mutex mutex_;
    std::condition_variable heldChanged_;
    std::optional<bool> held_;
    bool released_ = false;
    bool releasedByTest_ = false;
    std::thread thread_;
};

class CtrlServerThreadsGui : public SettingsFrameTest {};

TEST_F(CtrlServerThreadsGui, SettingsOkAndTheReloadBesideRemoteWorkAreRefusedAtOnce) {
    struct Case {
        const char* what;
        bool counted;
    };
    const Case cases[] = {
        {"a remote delay holds the controller", true},
        {"work took the controller just after the busy check", false},
    };
    replaceController(createController(*prefs_).release());
    open();
    for (const Case& k : cases) {
        QorControl* const before = g_controller;
        RemoteWorkHold hold(k.counted);
        ASSERT_TRUE(hold.held()) << k.what;
        EXPECT_EQ(click("ok_button", {messageOk()}),
                  std::vector<std::string>{frameMessageLine("Controller is running !", "stop")})
            << k.what;
        EXPECT_TRUE(reloadPreferences()) << k.what << ": tried again later";
        EXPECT_EQ(g_controller, before) << k.what;
        EXPECT_TRUE(hold.release()) << k.what << ": the window waited for the remote work";
    }
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(g_settings_dialog));
    click("ok_button");
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_settings_dialog)) << "once idle, OK applies";
}

}  // namespace
