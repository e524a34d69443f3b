// The vision settings dialog under Xvfb: filled from the preferences, Cancel changes nothing, OK
// stores what was typed as typed (millimetres whatever the display unit) and the locate command within
// its field, for saving at exit.
#include "commands/vision_settings.h"

#include "tests/commands/manual_move_fixture.h"

#include "config/qorcontrol_prefs.h"
#include "tests/support/gui/saved_picture.h"

#include <cstring>
#include <functional>

namespace {

using manualtest::typeInto;

// Plays the operator while the modal dialog waits: the work once it is shown, then a button.
class VisionDialogOperator {
  public:
    // Must be built before the dialog is opened, since opening it does not return until it is
    // closed. The timer then fires from the main loop that runs meanwhile.
    VisionDialogOperator(std::function<void()> work, const char* button)
        : work_(std::move(work)), button_(button), source_(g_timeout_add(10, tick, this)) {}
    // If the dialog never came up the timer is still live and holds this object's address, so it
    // has to go first. After tick has done its work source_ is 0 and there is nothing to remove.
    ~VisionDialogOperator() {
        if (source_) {
            g_source_remove(source_);
        }
    }
    // The timer keeps a pointer to this very object, and a copy would remove the same source a
    // second time.
    VisionDialogOperator(const VisionDialogOperator&) = delete;
    VisionDialogOperator& operator=(const VisionDialogOperator&) = delete;

  private:
    static gboolean tick(gpointer data) {
        auto* self = static_cast<VisionDialogOperator*>(data);
        // Not shown yet: TRUE keeps the timer, which tries again 10 ms later.
        if (!g_vision_settings_dialog || !GTK_WIDGET_VISIBLE(g_vision_settings_dialog)) {
            return TRUE;
        }
        // Returning FALSE below makes GLib drop the source, so the id is forgotten here and the
        // destructor leaves it alone.
        self->source_ = 0;
        self->work_();
        manualtest::click(g_vision_settings_dialog, self->button_);
        return FALSE;
    }

    std::function<void()> work_;
    const char* button_;
    guint source_;
};

class VisionSettingsCmdGui : public manualtest::ManualMoveFixture {
  protected:
    // The save flag is cleared first, so its value afterwards tells what this one run of the
    // dialog did. The operator is set up before activate, which returns once the button has closed
    // the dialog.
    void runDialog(std::function<void()> work, const char* button) {
        g_save_on_exit = false;
        VisionDialogOperator operatorAtDialog(std::move(work), button);
        activate("vision_settings");
        EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_vision_settings_dialog));
    }
    static void typeSettings() {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("enable_checkbutton")), TRUE);
        typeInto(g_vision_settings_dialog, "command_entry", std::string(600, 'c'));
        typeInto(g_vision_settings_dialog, "working_z_spinbutton", "12.5");
        typeInto(g_vision_settings_dialog, "tool_spinbutton", "3");
        typeInto(g_vision_settings_dialog, "scale_spinbutton", "2.5");
        typeInto(g_vision_settings_dialog, "output_spinbutton", "7");
    }
    // Valid only once the dialog exists, so it is called from the operator's work, which tick
    // holds back until the dialog is visible.
    static GtkWidget* widget(const char* name) { return lookup_widget(g_vision_settings_dialog, name); }
};

TEST_F(VisionSettingsCmdGui, CancelChangesNothing) {
    // A reference to the live preferences, so the checks at the end see any change; the values to
    // compare with are copied below.
    const QorControlPrefs& prefs = *currentPrefs();
    const std::string command = prefs.locate_cmd;
    const bool enabled = prefs.target_location_enabled;
    const double workingZ = prefs.target_location_working_z;
    const int tool = prefs.target_location_tool;
    std::string shownCommand;
    runDialog(
        [&] {
            // Read before anything is typed over it, to show that the dialog was filled from the
            // preferences.
            shownCommand = gtk_entry_get_text(GTK_ENTRY(widget("command_entry")));
            typeSettings();
        },
        "cancelbutton8");
    EXPECT_EQ(shownCommand, command);
    EXPECT_EQ(prefs.locate_cmd, command);
    EXPECT_EQ(prefs.target_location_enabled, enabled);
    EXPECT_EQ(prefs.target_location_working_z, workingZ);
    EXPECT_EQ(prefs.target_location_tool, tool);
    EXPECT_FALSE(g_save_on_exit);
}

// Inches shown elsewhere; 12.5 here is 12.5 mm. 600 characters keep their first 511.
TEST_F(VisionSettingsCmdGui, OkStoresTheTypedValuesAsTyped) {
    // 25.4 mm to the unit. A dialog that converted would store 12.5 as 317.5.
    currentPrefs()->length_units = 25.4;
    runDialog(
        [] {
            typeSettings();
            // Lets the typed values be drawn before the picture is taken.
            EXPECT_TRUE(testsupport::pumpUntil([] { return !gtk_events_pending(); }));
            EXPECT_TRUE(testsupport::savePicture(g_vision_settings_dialog,
                                                 testsupport::artifactPath("vision_settings.png")));
        },
        "okbutton8");
    const QorControlPrefs& prefs = *currentPrefs();
    // The string is built up to the terminating zero, so equality proves both the cut at 511
    // characters and that the shortened command is still terminated.
    EXPECT_EQ(std::string(prefs.locate_cmd), std::string(511, 'c'));
    EXPECT_EQ(prefs.target_location_working_z, 12.5);
    EXPECT_EQ(prefs.target_location_scale, 2.5);
    EXPECT_EQ(prefs.target_location_tool, 3);
    EXPECT_EQ(prefs.target_location_output, 7);
    EXPECT_TRUE(prefs.target_location_enabled);
    EXPECT_TRUE(g_save_on_exit);
}

}  // namespace
