// The jog mode's tests: the real main window and jog dialog under Xvfb over the recording
// controller, whose jog loop runs on the real worker thread until jog mode ends. A JogOperator
// plays the operator inside jog mode: each of its steps runs once the jog worker has the controller,
// the dialog is shown and the step before has returned (a step may enter jog mode anew, and the next
// step then runs inside that), and after the last one it closes the dialog, which ends jog mode.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/main_toolbars.h"
#include "app/main_window.h"
#include "app/message_window.h"
#include "app/pixmaps.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "app/worker_threads.h"
#include "commands/jog_mode.h"
#include "commands/worker_handoff.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "dialogs/dialog_registry.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/dialogs/dialog_dump.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace jogtest {

inline bool jogging() {
    return g_jog_dialog && GTK_WIDGET_VISIBLE(g_jog_dialog) && g_controller && g_controller->running &&
           isWorkerStarted();
}

class JogOperator {
  public:
    explicit JogOperator(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) { schedule(); }
    ~JogOperator() {
        if (source_) {
            g_source_remove(source_);
        }
    }
    JogOperator(const JogOperator&) = delete;
    JogOperator& operator=(const JogOperator&) = delete;

    // The steps that ran.
    size_t stepsRun() const { return next_; }

  private:
    void schedule() { source_ = g_timeout_add(10, tick, this); }
    // A step that waits pumps the main loop: the next one waits too, unless this step's jog mode ended
    // and another began (the worker runs counted on).
    bool stepUnderWay() const { return stepRuns_ && *stepRuns_ == g_worker_runs.load(); }
    static gboolean tick(gpointer data) {
        auto* self = static_cast<JogOperator*>(data);
        if (!jogging() || self->stepUnderWay()) {
            return TRUE;
        }
        self->source_ = 0;
        if (self->next_ == self->steps_.size()) {
            gtk_widget_hide(g_jog_dialog);
            return FALSE;
        }
        const std::function<void()> step = self->steps_[self->next_++];
        self->schedule();
        const std::optional<unsigned> outer = self->stepRuns_;
        self->stepRuns_ = g_worker_runs.load();
        step();
        self->stepRuns_ = outer;
        return FALSE;
    }

    std::vector<std::function<void()>> steps_;
    size_t next_ = 0;
    guint source_ = 0;
    std::optional<unsigned> stepRuns_;  // the worker runs when the innermost running step began
};

inline GtkWidget* jogWidget(const char* name) {
    return lookup_widget(g_jog_dialog, name);
}

inline void setActive(const char* name, bool active = true) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(jogWidget(name)), active);
}

// The dialog's focus arriving after a press would stop the axes (as it should): tests that watch the
// jog loop move wait for it first. Its result is not looked at: on a bare display no focus comes, and
// the rows there go on after the bound, the loop having taken the dialog's state meanwhile.
inline void awaitDialogFocus() {
    static_cast<void>(testsupport::pumpUntil(
        [] { return gtk_window_has_toplevel_focus(GTK_WINDOW(g_jog_dialog)) != FALSE; }, 2000));
}

// The direction buttons' two edges, as a mouse gives them.
inline void press(const char* button) {
    gtk_button_pressed(GTK_BUTTON(jogWidget(button)));
}
inline void release(const char* button) {
    gtk_button_released(GTK_BUTTON(jogWidget(button)));
}

// The main window (the status bar), the harness and a referenced recording controller.
class JogModeFixture : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        add_pixmap_directory(QOR_PIXMAPS_DIR);
        g_main_window = create_main_window();
        createMainToolbars(g_main_window);
        ASSERT_TRUE(testsupport::showAsBuilt(g_main_window));
        controller().mustHome = false;
        if (g_jog_dialog) {
            setActive("move_free_radiobutton");
        }
    }
    void TearDown() override {
        testsupport::joinLastWorker();
        hideMessage();
        if (g_jog_dialog) {
            gtk_widget_hide(g_jog_dialog);
        }
        if (g_main_window) {
            gtk_widget_destroy(g_main_window);
            g_main_window = nullptr;
        }
    }
    testsupport::RecordingController& controller() { return harness_.controller(); }
    static void clickJogButton() {
        gtk_button_clicked(
            GTK_BUTTON(gtk_bin_get_child(GTK_BIN(lookup_widget(g_main_window, "jog_button")))));
    }
    static void activate(const char* item) {
        gtk_menu_item_activate(GTK_MENU_ITEM(lookup_widget(g_main_window, item)));
    }
    // The directions, step and ramp of the controller's jog command.
    std::vector<double> command() {
        const PathPoint p = controller().seekTarget();
        return {p.x, p.y, p.z, p.a, p.b, p.c, p.f, p.s};
    }

    testsupport::CommandHarness harness_;
    testsupport::ScopedLog log_;
};

}  // namespace jogtest
