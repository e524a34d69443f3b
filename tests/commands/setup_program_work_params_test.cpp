// The working-parameters command with sh scripts as the outside editor, under Xvfb: the preferences
// read back after the editor changed the file, a failing editor, a profile folder whose name would
// break out of a quoted command line, and the settings dialog when no editor is configured.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/pixmaps.h"
#include "commands/setup_program_work_params.h"
#include "config/prefs_paths.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller_use.h"
#include "dialogs/dialog_registry.h"
#include "tests/commands/drive_prompt_answerer.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class WorkParamsCommandPeer : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        add_pixmap_directory(QOR_PIXMAPS_DIR);
        std::filesystem::create_directories(harness_.driveC() + "/temp");  // the device marker's folder
        currentPrefs()->driver_type = 0;  // a reload builds a controller on the Null Driver
        std::snprintf(currentPrefs()->machine_name, sizeof currentPrefs()->machine_name, "Before");
        // The reload deletes the controller it replaces: this one, not the harness's.
        controller_ = new testsupport::RecordingController;
        g_controller = controller_;
    }
    void TearDown() override {
        testsupport::joinLastWorker();
        if (g_settings_dialog) {
            gtk_widget_hide(g_settings_dialog);
        }
        replaceController(&harness_.controller());
    }

    // "sh SCRIPT" as the configured editor.
    void useEditor(const std::string& script) {
        const std::string path = harness_.folder() + "/editor.sh";
        ASSERT_TRUE(testsupport::writeFile(path, script));
        std::snprintf(currentPrefs()->work_param_cmd, sizeof currentPrefs()->work_param_cmd, "sh %s",
                      path.c_str());
    }
    bool homed() const {
        const auto& trace = controller_->trace();
        return std::find(trace.begin(), trace.end(), "homeAll") != trace.end();
    }

    testsupport::CommandHarness harness_;
    testsupport::ScopedEnv autoHome_{"QORCONTROL_AUTO_HOME", ""};
    testsupport::ScopedLog log_;
    testsupport::RecordingController* controller_ = nullptr;
};

TEST_F(WorkParamsCommandPeer, TheEditedFileIsReadBackWithANewController) {
    useEditor(
        "zcat -f \"$1\" | sed 's|<string name=\"machine_name\">[^<]*</string>|"
        "<string name=\"machine_name\">Renamed by editor</string>|' > \"$1.new\" && mv \"$1.new\" \"$1\"\n");
    testsupport::DrivePromptAnswerer answerer(true);

    on_working_parameters_activate(nullptr, nullptr);

    EXPECT_EQ(answerer.seen(), std::vector<std::string>{});
    EXPECT_STREQ(currentPrefs()->machine_name, "Renamed by editor");
    EXPECT_NE(g_controller, controller_);
    EXPECT_NE(g_controller, nullptr);
}

// The editor's failure leaves the preferences in memory and the controller as they were.
TEST_F(WorkParamsCommandPeer, AFailingEditorIsLoggedAndShown) {
    useEditor("exit 2\n");
    const std::shared_ptr<QorControlPrefs> before = currentPrefs();
    const std::string command = before->work_param_cmd;
    testsupport::DrivePromptAnswerer answerer(true);

    on_working_parameters_activate(nullptr, nullptr);

    EXPECT_TRUE(homed());
    EXPECT_EQ(answerer.seen(), std::vector<std::string>{"stop: Error changing working parameters."});
    EXPECT_NE(log_.text().find("'" + command + "' returned error status 2\n"), std::string::npos)
        << log_.text();
    EXPECT_EQ(currentPrefs(), before);
    EXPECT_EQ(g_controller, controller_);
    EXPECT_TRUE(std::filesystem::exists(prefsFilePath()));  // saved before the editor ran
}

// The preferences path reaches the editor as one argument, whatever its folder is called.
TEST_F(WorkParamsCommandPeer, AProfileFolderNameNeverRunsAsShellText) {
    const std::string profile = harness_.folder() + "/it's $(touch x) here";
    std::filesystem::create_directories(profile);
    testsupport::ScopedEnv profileFolder("USERPROFILE", profile);
    const std::string seen = harness_.folder() + "/seen.txt";
    useEditor("printf '%s' \"$1\" > '" + seen + "'\n");
    testsupport::DrivePromptAnswerer answerer(true);

    on_working_parameters_activate(nullptr, nullptr);

    EXPECT_EQ(testsupport::readFile(seen), profile + "/qorcontrol.rc");
    EXPECT_FALSE(std::filesystem::exists(harness_.folder() + "/x"));
    EXPECT_FALSE(std::filesystem::exists(profile + "/x"));
    EXPECT_EQ(answerer.seen(), std::vector<std::string>{});
}

TEST_F(WorkParamsCommandPeer, AOneCharacterCommandOpensTheSettingsDialog) {
    std::snprintf(currentPrefs()->work_param_cmd, sizeof currentPrefs()->work_param_cmd, "x");

    on_working_parameters_activate(nullptr, nullptr);

    ASSERT_NE(g_settings_dialog, nullptr);
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(g_settings_dialog));
    EXPECT_FALSE(homed());
    EXPECT_EQ(g_controller, controller_);
}

}  // namespace
