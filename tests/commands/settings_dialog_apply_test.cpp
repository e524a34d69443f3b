// Applying the settings dialog: lengths read in the unit the dialog showed, then the unit; the
// preferences file and its backup; the controller rebuilt and measured on the virtual clock; the
// refusal while a job runs; Cancel; the maximum speeds shown; values fill showed coming back unchanged.
#include "tests/commands/settings_dialog_frame_fixture.h"

#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/warning_catcher.h"
#include "tests/support/program/recording_controller.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <zlib.h>

#include <cmath>

namespace {

using P = QorControlPrefs;
using testsupport::PromptAnswer;

class SettingsApplyGui : public SettingsFrameTest {
  protected:
    // Apply, answering whatever the readiness check of the new controller says.
    std::vector<std::string> apply() { return click("apply_button", {}); }
    // A running controller in place of none: a job started through the command server.
    testsupport::RecordingController& runningController() {
        auto* controller = new testsupport::RecordingController;
        controller->beginWork(controller->running);
        replaceController(controller);
        return *controller;
    }
};

// A record as its file holds it, unpacked, from the record on (the header holds the date).
std::string savedRecordText(QorControlPrefs& prefs, const std::string& path) {
    QorControlPrefs::save(&prefs, path.c_str());
    std::string text;
    if (gzFile file = gzopen(path.c_str(), "rb")) {
        char chunk[4096];
        for (int got; (got = gzread(file, chunk, sizeof chunk)) > 0;) {
            text.append(chunk, got);
        }
        gzclose(file);
    }
    const std::size_t record = text.find("class=\"qorcontrol_prefs\"");
    return record == std::string::npos ? text : text.substr(record);
}

TEST_F(SettingsApplyGui, EveryPageOpenedAndAppliedLeavesEveryKey) {
    installBindingPages(nullptr);               // the dialog's own pages
    prefs_->driver_board_version = 1.0;         // what choosing a driver type by name always sets
    prefs_->tool_measuring_start_x = -1000000;  // "where the head is"
    prefs_->mat_thick_measuring_start_y = -1000000;
    for (const char* unit : {"mm", "cm", "in"}) {
        SCOPED_TRACE(unit);
        prefs_->setLengthUnitByName(unit);
        const std::string before = savedRecordText(*prefs_, folder_.file("before.qcp"));
        testsupport::WarningCatcher warnings;
        open();
        apply();
        EXPECT_EQ(warnings.messages(), std::vector<std::string>{});
        // What the new controller measured is the only change.
        QorControlPrefs defaults;
        prefs_->one_second_delay = defaults.one_second_delay;
        prefs_->microstep_multiplier = defaults.microstep_multiplier;
        const std::string after = savedRecordText(*prefs_, folder_.file("after.qcp"));
        ASSERT_FALSE(after.empty());
        if (before != after) {
            std::size_t at = 0;
            while (at < before.size() && at < after.size() && before[at] == after[at]) {
                ++at;
            }
            ADD_FAILURE() << "first difference: " << after.substr(at > 200 ? at - 200 : 0, 400);
        }
    }
}

TEST_F(SettingsApplyGui, LengthsAreReadInTheUnitShownThenTheUnitChanges) {
    frameTestRows() = {
        numberRow("origin_x_spinbutton", prefKey<&P::home_pos, &point3d::x>(), BindRule::Length)};
    open();
    setSpin("origin_x_spinbutton", 10);
    setText("units_combo_entry", "in");
    apply();
    EXPECT_EQ(prefs_->home_pos.x, 10);
    EXPECT_EQ(prefs_->length_units, 25.4);
    open();
    EXPECT_NEAR(spin("origin_x_spinbutton"), 10 / 25.4, 1e-9);
    int labels = 0;
    for (int n = 1; n <= 59; ++n) {
        const std::string name = "units" + std::to_string(n) + "_label";
        if (auto* label = g_object_get_data(G_OBJECT(g_settings_dialog), name.c_str())) {
            EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "in") << name;
            ++labels;
        }
    }
    EXPECT_GT(labels, 40);
    EXPECT_EQ(text("units_combo_entry"), "in");
}

TEST_F(SettingsApplyGui, ApplyRebuildsTheControllerAndSavesWithABackup) {
    open();
    apply();
    QorControl* first = g_controller;
    ASSERT_NE(first, nullptr);
    EXPECT_GT(prefs_->one_second_delay, 0);
    EXPECT_EQ(prefs_->one_second_delay, g_tsc_ticks_per_second);
    EXPECT_NEAR(prefs_->one_second_delay, clock_.rate(), clock_.rate() * 0.01);
    EXPECT_EQ(prefs_->microstep_multiplier, first->driver->getEncoderDivisor());
    apply();
    EXPECT_NE(g_controller, nullptr);
    for (const std::string& path : {prefsFilePath(), prefsBackupPath(prefsFilePath())}) {
        struct stat status {};
        ASSERT_EQ(stat(path.c_str(), &status), 0) << path;
        EXPECT_EQ(status.st_mode & 0777, 0600u) << path;
    }
    std::unique_ptr<QorControlPrefs> saved(QorControlPrefs::load(prefsFilePath().c_str()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->one_second_delay, prefs_->one_second_delay);
}

TEST_F(SettingsApplyGui, ApplyOkAndProfilesAreRefusedWhileTheControllerRuns) {
    frameTestRows() = {
        numberRow("origin_x_spinbutton", prefKey<&P::home_pos, &point3d::x>(), BindRule::Length)};
    open();
    setAdminAccess(true);
    testsupport::RecordingController& running = runningController();
    setSpin("origin_x_spinbutton", 10);
    for (const char* button : {"apply_button", "ok_button", "save_profile_button", "load_profile_button"}) {
        EXPECT_EQ(click(button, {messageOk()}),
                  std::vector<std::string>{frameMessageLine("Controller is running !", "stop")})
            << button;
        EXPECT_EQ(g_controller, &running);
    }
    EXPECT_EQ(prefs_->home_pos.x, 0);
    EXPECT_FALSE(std::filesystem::exists(prefsFilePath()));
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(g_settings_dialog));
}

TEST_F(SettingsApplyGui, CancelLeavesTheStoredValuesForTheNextOpening) {
    frameTestRows() = {
        numberRow("origin_x_spinbutton", prefKey<&P::home_pos, &point3d::x>(), BindRule::Length)};
    prefs_->home_pos.x = 12.5;
    open();
    setSpin("origin_x_spinbutton", 99);
    click("cancel_button");
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_settings_dialog));
    open();
    EXPECT_EQ(spin("origin_x_spinbutton"), 12.5);
    EXPECT_EQ(prefs_->home_pos.x, 12.5);
}

TEST_F(SettingsApplyGui, MaximumSpeedsFollowTheTurnDistanceAndMotorSpeed) {
    const struct {
        const char* unit;
        double shownDistance;
    } cases[] = {{"mm", 5}, {"cm", 0.5}, {"in", 5 / 25.4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        prefs_->setLengthUnitByName(c.unit);
        open();
        setSpin("x_max_speed_rpm_spinbutton", 3000);
        setSpin("x_turn_dist_spinbutton", c.shownDistance);
        EXPECT_EQ(text("x_max_speed_entry"), "15.000");
    }
}

TEST_F(SettingsApplyGui, ValuesFillShowedComeBackUnchanged) {
    constexpr double kCurrentPosition = -1000000;  // the measuring start's "where the head is"
    frameTestRows() = {
        numberRow("toolmeasuring_start_x_spinbutton", prefKey<&P::tool_measuring_start_x>(),
                  BindRule::Length),
        numberRow("origin_x_spinbutton", prefKey<&P::home_pos, &point3d::x>(), BindRule::Length),
    };
    for (const char* unit : {"mm", "cm", "in"}) {
        SCOPED_TRACE(unit);
        prefs_->setLengthUnitByName(unit);
        prefs_->tool_measuring_start_x = kCurrentPosition;
        prefs_->home_pos.x = 100.0 / 3;
        open();
        // Leaving a field parses its text again: the value then is what the text shows.
        gtk_spin_button_update(GTK_SPIN_BUTTON(setting("toolmeasuring_start_x_spinbutton")));
        apply();
        EXPECT_EQ(prefs_->tool_measuring_start_x, kCurrentPosition);
        EXPECT_EQ(prefs_->home_pos.x, 100.0 / 3);
    }
    setSpin("origin_x_spinbutton", 1);
    apply();
    EXPECT_EQ(prefs_->home_pos.x, 25.4);  // an edit is read
}

TEST_F(SettingsApplyGui, ATextShownCutAtItsEntrysLimitIsKept) {
    frameTestRows() = {textRow("measure_setup_script_entry", prefKey<&P::measure_setup_script>())};
    const std::string script(300, 's');
    std::snprintf(prefs_->measure_setup_script, sizeof prefs_->measure_setup_script, "%s", script.c_str());
    open();
    EXPECT_EQ(text("measure_setup_script_entry"), std::string(80, 's'));
    apply();
    EXPECT_EQ(prefs_->measure_setup_script, script);
    setText("measure_setup_script_entry", "setup.cnc");
    apply();
    EXPECT_STREQ(prefs_->measure_setup_script, "setup.cnc");
}

TEST_F(SettingsApplyGui, OkAppliesAndHides) {
    frameTestRows() = {
        numberRow("origin_x_spinbutton", prefKey<&P::home_pos, &point3d::x>(), BindRule::Length)};
    open();
    setSpin("origin_x_spinbutton", 7);
    click("ok_button");
    EXPECT_EQ(prefs_->home_pos.x, 7);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_settings_dialog));
    EXPECT_TRUE(std::filesystem::exists(prefsFilePath()));
}

// A file that cannot be written (its folder is a plain file, which stops root as well): the operator
// reads why, the dialog stays open and nothing on disk changes. (The profile's case: the overlong
// path of the profile tests.)
TEST_F(SettingsApplyGui, OkThatCannotWriteSaysWhyAndStaysOpen) {
    const std::string blocker = folder_.file("blocker");
    ASSERT_TRUE(testsupport::writeFile(blocker, "kept"));
    const auto failure = [](const std::string& file) {
        return frameMessageLine(
            ("Error: Cannot save preferences file '" + file + "': Not a directory").c_str(), "stop");
    };
    testsupport::ScopedEnv unwritable("USERPROFILE", blocker);
    open();
    EXPECT_EQ(click("ok_button", {messageOk()}), std::vector<std::string>{failure(prefsFilePath())});
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(g_settings_dialog));
    EXPECT_EQ(testsupport::readFile(blocker), "kept");
}

TEST_F(SettingsApplyGui, HomeRotorPositionsNeedTheUdpBus) {
    open();
    auto* controller = new testsupport::RecordingController;
    replaceController(controller);
    prefs_->driver_type = 3;
    prefs_->x_home_rotor_pos = 5;
    EXPECT_EQ(click("setup_home_rotor_pos_button", {messageOk()}),
              std::vector<std::string>{
                  frameMessageLine("This function requires QorDrive+Brushless/AC motors", "stop")});
    EXPECT_EQ(prefs_->x_home_rotor_pos, 5);
    prefs_->driver_type = 4;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(setting("fine_tune_home_checkbutton")), TRUE);
    // A controller that cannot measure them: not the bus drives' controller.
    const std::vector<std::string> lines = click("setup_home_rotor_pos_button", {messageOk()});
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(),
              frameMessageLine("Error locating rotor positions!\nThis function requires Brushless/AC "
                               "motors with commutation sensors",
                               "stop"));
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(setting("fine_tune_home_checkbutton"))));
    EXPECT_EQ(prefs_->x_home_rotor_pos, 5);
    controller->beginWork(controller->running);
    EXPECT_TRUE(click("setup_home_rotor_pos_button").empty());
    controller->endWork(controller->running);
}

}  // namespace

namespace {

// The notebook scrolls inside its viewport only as far as the page shown reaches: a short page shows
// whole without scrolling into the tallest page's empty height, the tallest still scrolls to its end.
TEST_F(SettingsApplyGui, EachPageScrollsOnlyAsFarAsItReaches) {
    open();
    GtkNotebook* notebook = GTK_NOTEBOOK(setting("notebook"));
    GtkAdjustment* scroll =
        gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(setting("scrolledwindow2")));
    const auto pageHeight = [&](int page) {
        GtkRequisition requisition;
        gtk_widget_size_request(gtk_notebook_get_nth_page(notebook, page), &requisition);
        return requisition.height;
    };
    int tallest = 0, shortest = 0;
    for (int page = 1; page < gtk_notebook_get_n_pages(notebook); ++page) {
        tallest = pageHeight(page) > pageHeight(tallest) ? page : tallest;
        shortest = pageHeight(page) < pageHeight(shortest) ? page : shortest;
    }
    gtk_window_unmaximize(GTK_WINDOW(g_settings_dialog));
    gtk_window_resize(GTK_WINDOW(g_settings_dialog), 900, (pageHeight(shortest) + pageHeight(tallest)) / 2);
    const auto scrollRangeOf = [&](int page) {
        gtk_notebook_set_current_page(notebook, page);
        EXPECT_TRUE(testsupport::pumpUntil([] { return !gtk_events_pending(); }));
        return scroll->upper - scroll->page_size;
    };
    EXPECT_LE(scrollRangeOf(shortest), 0) << "page " << shortest;
    EXPECT_GT(scrollRangeOf(tallest), 0) << "page " << tallest;
    EXPECT_LE(scrollRangeOf(shortest), 0) << "page " << shortest << ", again";
}

}  // namespace
