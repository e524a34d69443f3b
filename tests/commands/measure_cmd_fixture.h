// The measuring commands' test set-up: the command harness on a virtual clock, the tool measurements
// and the thickness probe scripted (or a Null Driver machine for the real length routines), and an
// operator that answers what the commands show.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/message_window.h"
#include "app/pixmaps.h"
#include "app/widget_lookup.h"
#include "commands/material_thickness.h"
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "control/controller.h"
#include "control/controller_factory.h"
#include "dialogs/dialog_registry.h"
#include "jobs/job.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/control/virtual_clock.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/program/fake_tool_measuring.h"

#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace measuretest {

// What the thickness probe finds: values[i] at point i (the last value for the points beyond), and
// the count it answers (all points when negative). It records the points it was given.
struct ThicknessProbe {
    std::vector<double> values = {10};
    int status = -1;
    double tableOffset = 0;
    std::vector<point3d> asked;
};
inline ThicknessProbe g_thickness_probe;

inline int scriptedThickness(QorControl&, int count, point3d* points, double* tableOffset) {
    ThicknessProbe& probe = g_thickness_probe;
    probe.asked.assign(points, points + count);
    for (int i = 0; i < count; ++i) {
        points[i].z = probe.values[std::min<std::size_t>(i, probe.values.size() - 1)];
    }
    *tableOffset = probe.tableOffset;
    return probe.status < 0 ? count : probe.status;
}

// The operator: types the queued answers into value prompts, answers questions no, cancels the
// production-server login, and presses OK on every message that waits for it (those that do not
// wait have no OK button: they are only read). Every text the message window shows is kept.
class Operator {
  public:
    explicit Operator(std::vector<std::string> values = {}) : values_(values.begin(), values.end()) {
        add_pixmap_directory(QOR_PIXMAPS_DIR);  // the message window's icons
        showMessage("", true, false, false);    // the message window exists from here on
        hideMessage();
        label_ = lookup_widget(g_message_dialog, "info_label");
        notify_ = g_signal_connect_swapped(label_, "notify::label",
                                           G_CALLBACK(+[](Operator* self) { self->labelChanged(); }), this);
        source_ = g_timeout_add(20, tick, this);
    }
    ~Operator() {
        g_source_remove(source_);
        g_signal_handler_disconnect(label_, notify_);
    }
    Operator(const Operator&) = delete;
    Operator& operator=(const Operator&) = delete;

    // Every answer given: "message "TEXT" [stop|info] -> ok", "value "LABEL" [INITIAL] -> ANSWER",
    // "question "TEXT" -> no", "login -> cancel".
    const std::vector<std::string>& transcript() const { return transcript_; }
    // Every text the message window showed, waiting or not.
    const std::vector<std::string>& shown() const { return shown_; }
    bool showed(const std::string& text) const {
        return std::find(shown_.begin(), shown_.end(), text) != shown_.end();
    }
    // Called with the message window on screen for each text shown that starts with prefix.
    void onShown(const std::string& prefix, std::function<void()> look) {
        lookPrefix_ = prefix;
        look_ = std::move(look);
    }

  private:
    static bool visible(GtkWidget* widget) { return widget && GTK_WIDGET_VISIBLE(widget); }
    static std::string labelText(GtkWidget* window, const char* name) {
        return gtk_label_get_text(GTK_LABEL(lookup_widget(window, name)));
    }

    void labelChanged() {
        const std::string text = gtk_label_get_text(GTK_LABEL(label_));
        if (text.empty()) {
            return;
        }
        shown_.push_back(text);
        if (look_ && text.rfind(lookPrefix_, 0) == 0) {
            g_idle_add(
                +[](gpointer self) {
                    static_cast<Operator*>(self)->look_();
                    return FALSE;
                },
                this);
        }
    }

    static gboolean tick(gpointer data) {
        static_cast<Operator*>(data)->answerShown();
        return TRUE;
    }

    void answerShown() {
        if (visible(g_message_dialog) && visible(lookup_widget(g_message_dialog, "message_ok_button"))) {
            const bool stop = visible(lookup_widget(g_message_dialog, "stop_pixmap"));
            transcript_.push_back("message \"" + labelText(g_message_dialog, "info_label") + "\" [" +
                                  (stop ? "stop" : "info") + "] -> ok");
            gtk_button_clicked(GTK_BUTTON(lookup_widget(g_message_dialog, "message_ok_button")));
        } else if (visible(g_value_dialog)) {
            answerValue();
        } else if (visible(g_question_dialog)) {
            transcript_.push_back("question \"" + labelText(g_question_dialog, "question_label") +
                                  "\" -> no");
            gtk_button_clicked(GTK_BUTTON(lookup_widget(g_question_dialog, "no_button")));
        } else if (visible(g_login_dialog)) {
            transcript_.push_back("login -> cancel");
            gtk_dialog_response(GTK_DIALOG(g_login_dialog), GTK_RESPONSE_CANCEL);
        }
    }

    void answerValue() {
        GtkWidget* field = lookup_widget(g_value_dialog, "value_spinbutton");
        if (!visible(field)) {
            field = lookup_widget(g_value_dialog, "value_entry");
        }
        const std::string answer = values_.empty() ? "" : values_.front();
        transcript_.push_back("value \"" + labelText(g_value_dialog, "value_label") + "\" [" +
                              gtk_entry_get_text(GTK_ENTRY(field)) + "] -> " +
                              (values_.empty() ? "cancel" : answer));
        if (values_.empty()) {
            gtk_button_clicked(GTK_BUTTON(lookup_widget(g_value_dialog, "value_cancel_button")));
            return;
        }
        values_.pop_front();
        gtk_entry_set_text(GTK_ENTRY(field), answer.c_str());
        gtk_button_clicked(GTK_BUTTON(lookup_widget(g_value_dialog, "value_ok_button")));
    }

    std::deque<std::string> values_;
    std::vector<std::string> transcript_;
    std::vector<std::string> shown_;
    std::string lookPrefix_;
    std::function<void()> look_;
    GtkWidget* label_ = nullptr;
    gulong notify_ = 0;
    guint source_ = 0;
};

// The measuring commands' machine: the sensors enabled, 3-D mode on, referenced, the tools and the
// thickness probe scripted, no job and no warehouse.
class MeasureFixture {
  protected:
    MeasureFixture()
        : previousRoutine_(g_material_thickness_routine),
          previousToolbox_(currentToolbox()),
          previousJob_(currentJob()) {
        QorControlPrefs& p = prefs();
        p.enable_mode_3d = true;
        p.mat_thick_measuring_enabled = true;
        p.tool_measuring_enabled = true;
        p.radius_measuring_enabled = true;
        p.mat_thick_measuring_read_value = 10;  // what the probe finds unless told otherwise
        p.tool_measuring_warning_diff = 1000;   // no length warning unless a test asks for one
        controller().mustHome = false;
        g_material_thickness_routine = scriptedThickness;
        g_thickness_probe = ThicknessProbe();
        setCurrentToolbox(nullptr);
        setCurrentJob(nullptr);
    }
    ~MeasureFixture() {
        testsupport::joinLastWorker();
        hideMessage();
        g_material_thickness_routine = previousRoutine_;
        setCurrentToolbox(previousToolbox_);
        setCurrentJob(previousJob_);
    }

    QorControlPrefs& prefs() { return *currentPrefs(); }
    testsupport::RecordingController& controller() { return harness_.controller(); }
    // A warehouse whose tool 12 (entry 6) sits on holder 1 and is in use.
    ToolBoxTable& useWarehouseTool12() {
        auto table = std::make_shared<ToolBoxTable>();
        table->entries[6].holder = 1;
        table->entries[6].active = true;
        table->holder_tool[1] = 6;
        table->tool_in_use = 6;
        setCurrentToolbox(table);
        prefs().use_toolbox = true;
        return *table;
    }

    // A Null Driver controller, not homing, for the real length routines: the probe touches where the
    // head stands, 40 above the sensor's Z. The test makes it g_controller and gives it back with
    // replaceController.
    QorControl* nullDriverForLength() {
        prefs().driver_type = 0;
        prefs().limit_min = {0, 0, -100};
        prefs().tool_measuring_start_x = 100;
        prefs().tool_measuring_start_y = 200;
        prefs().tool_measuring_start_z = -10;
        prefs().tool_measuring_sensor_z = -50;
        prefs().tool_measuring_speed = 20;
        std::filesystem::create_directories(harness_.driveC() + "/temp");  // the device marker's folder
        QorControl* machine = createController(prefs()).release();
        machine->mustHome = false;
        return machine;
    }

    testsupport::VirtualClock clock_;  // before the harness: its controller waits on it
    testsupport::CommandHarness harness_;
    testsupport::FakeToolMeasuring tools_;
    MaterialThicknessRoutine previousRoutine_;
    std::shared_ptr<ToolBoxTable> previousToolbox_;
    std::shared_ptr<Job> previousJob_;
};

}  // namespace measuretest
