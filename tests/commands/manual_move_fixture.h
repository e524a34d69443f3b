// The manual controls' tests: the real main window, manual controls and live adjustment dialogs under
// Xvfb over the recording controller (referenced, idle, without splines), with helpers that type into the
// dialog's fields as an operator does (text not yet committed) and jobs for the commands that need one.
#pragma once

#include "tests/commands/jog_mode_fixture.h"

#include "app/ui_value_gtk.h"
#include "app/widget_image.h"
#include "commands/manual_move.h"
#include "jobs/job.h"
#include "program/cnc_program.h"
#include "tests/commands/drive_prompt_answerer.h"
#include "tests/support/gui/statusbar_text.h"

#include <memory>
#include <string>

namespace manualtest {

inline GtkWidget* manualWidget(const char* name) {
    return lookup_widget(g_manual_controls_dialog, name);
}

// Text typed into a spin button and not committed: keypad Enter clicks before GTK commits it.
inline void typeInto(GtkWidget* window, const char* name, const std::string& text) {
    gtk_entry_set_text(GTK_ENTRY(lookup_widget(window, name)), text.c_str());
}

inline void chooseManual(const char* radio) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(manualWidget(radio)), TRUE);
}

inline void click(GtkWidget* window, const char* button) {
    gtk_button_clicked(GTK_BUTTON(lookup_widget(window, button)));
}

// A program job whose run left this escape vector.
inline std::shared_ptr<Job> programJob(double x, double y, double z) {
    auto job = std::make_shared<Job>();
    job->state = kJobReady;
    job->cnc_program = std::make_unique<CncProgram>("/nonexistent/none.cnc", nullptr, false, nullptr, false);
    double* vector = job->cnc_program->context.escape_vector;
    vector[0] = x;
    vector[1] = y;
    vector[2] = z;
    return job;
}

inline std::shared_ptr<Job> drawingJob() {
    auto job = std::make_shared<Job>();
    job->state = kJobReady;
    return job;
}

// Without splines, so that moves keep all six axes and the live Z adjustment is there.
class ManualMoveFixture : public jogtest::JogModeFixture {
  protected:
    void SetUp() override {
        JogModeFixture::SetUp();
        installGtkUIValueHandlers();
        currentPrefs()->spline_interpolator = false;
        controller().splineInterpolator = false;
    }
    void TearDown() override {
        for (GtkWidget* dialog :
             {g_manual_controls_dialog, g_manual_offset_dialog, g_radial_adjustment_dialog}) {
            if (dialog) {
                gtk_widget_hide(dialog);
            }
        }
        setCurrentJob(nullptr);
        JogModeFixture::TearDown();
    }
    // Opens the manual controls from the menu, as the operator does.
    void openManualControls() {
        activate("manual_controls");
        ASSERT_TRUE(g_manual_controls_dialog && GTK_WIDGET_VISIBLE(g_manual_controls_dialog));
    }
    void execute() { click(g_manual_controls_dialog, "execute_button"); }
    // The trace's lines that begin with name.
    std::vector<std::string> traced(const std::string& name) {
        std::vector<std::string> found;
        for (const std::string& line : controller().trace()) {
            if (line.compare(0, name.size(), name) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }
    static std::string statusText() { return statusTextNow(); }

  public:
    static std::string statusTextNow() {
        return testsupport::statusbarText(lookup_widget(g_main_window, "statusbar"));
    }
};

}  // namespace manualtest
