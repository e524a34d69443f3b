// What the keyboard jog's and the teach-in's tests share: the jog mode fixture over the recording
// controller, keys sent to the real jog dialog one edge at a time, the head placed where a test wants
// it, and the taught points and the chosen axis as a fresh program has them.
#pragma once

#include "tests/commands/jog_mode_fixture.h"

#include "app/jog_display.h"
#include "commands/teach_in.h"
#include "geometry/angles.h"
#include "tests/support/dialogs/event_senders.h"
#include "tests/support/gui/statusbar_text.h"

#include <gdk/gdkkeysyms.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace jogkeys {

inline void pressKey(guint keyval, guint modifiers = 0) {
    EXPECT_TRUE(testsupport::sendKeyEdge(g_jog_dialog, GDK_KEY_PRESS, keyval, modifiers)) << keyval;
}
inline void releaseKey(guint keyval, guint modifiers = 0) {
    EXPECT_TRUE(testsupport::sendKeyEdge(g_jog_dialog, GDK_KEY_RELEASE, keyval, modifiers)) << keyval;
}
inline void tapKey(guint keyval, guint modifiers = 0) {
    pressKey(keyval, modifiers);
    releaseKey(keyval, modifiers);
}

// Runs one step in jog mode once the dialog's window is on screen (a key press reaches only a viewable
// window), then closes the dialog, which ends jog mode. Nothing else of the operator's runs while the
// step pumps the main loop itself, so a step may wait for what the jog loop saw.
class KeyOperator {
  public:
    explicit KeyOperator(std::function<void()> step)
        : step_(std::move(step)), source_(g_timeout_add(10, tick, this)) {}
    ~KeyOperator() {
        if (source_) {
            g_source_remove(source_);
        }
    }
    KeyOperator(const KeyOperator&) = delete;
    KeyOperator& operator=(const KeyOperator&) = delete;

    bool ran() const { return ran_; }

  private:
    static gboolean tick(gpointer data) {
        auto* self = static_cast<KeyOperator*>(data);
        if (!jogtest::jogging() || !gdk_window_is_viewable(g_jog_dialog->window)) {
            return TRUE;
        }
        self->source_ = 0;
        self->ran_ = true;
        self->step_();
        if (g_jog_dialog) {
            gtk_widget_hide(g_jog_dialog);
        }
        return FALSE;
    }

    std::function<void()> step_;
    guint source_;
    bool ran_ = false;
};

class JogKeysFixture : public jogtest::JogModeFixture {
  protected:
    void SetUp() override {
        JogModeFixture::SetUp();
        forgetTeaching();
    }
    void TearDown() override {
        JogModeFixture::TearDown();
        forgetTeaching();
    }
    static void forgetTeaching() {
        clearTaughtPoints();
        g_last_taught_point = {std::numeric_limits<double>::max(), 0, 0};
        g_jog_key_axis = ' ';
    }
    static std::string statusText() {
        return testsupport::statusbarText(lookup_widget(g_main_window, "statusbar"));
    }
    // The head at X, Y, Z (mm) and A, B, C (degrees).
    void headAt(double x, double y, double z = 0, double a = 0, double b = 0, double c = 0) {
        controller().setMachinePosition(PathPoint{x, y, z, radians(a), radians(b), radians(c), 0, 0, 0});
    }
    // The recording jog loop took line as its latest command.
    bool jogSaw(const std::string& line) {
        return testsupport::pumpUntil([&] {
            const std::vector<std::string> commands = controller().jogCommands();
            return !commands.empty() && commands.back() == line;
        });
    }
};

}  // namespace jogkeys
