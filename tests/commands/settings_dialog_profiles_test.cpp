// Profiles: a saved profile is the default preferences file's twin; a loaded one becomes the current
// record and is applied at once, a file that is none leaves the record and still rewrites the default
// file, the closed lock loads nothing, and moved absolute-encoder offsets are told but taken over.
#include "tests/commands/settings_dialog_frame_fixture.h"

#include "commands/file_prompt.h"
#include "tests/support/program/recording_controller.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <fstream>
#include <regex>

namespace {

using testsupport::PromptAnswer;
using testsupport::PromptStep;

// The machine name a preferences file holds (the files are compressed).
std::string storedMachineName(const std::string& path) {
    std::unique_ptr<QorControlPrefs> prefs(QorControlPrefs::load(path.c_str()));
    return prefs ? prefs->machine_name : "(unreadable)";
}

// A preferences file's text, unpacked, its creation time (ctime's form, to the second) blanked: two
// saves that straddle a second differ only there.
std::string profileFileText(const std::string& path) {
    std::string text;
    if (gzFile file = gzopen(path.c_str(), "rb")) {
        char chunk[4096];
        int got;
        while ((got = gzread(file, chunk, sizeof chunk)) > 0) {
            text.append(chunk, got);
        }
        gzclose(file);
    }
    static const std::regex kCreationTime("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9:]{8} [0-9]{4}");
    return std::regex_replace(text, kCreationTime, "(created)");
}

class SettingsProfileGui : public SettingsFrameTest {
  protected:
    void SetUp() override {
        SettingsFrameTest::SetUp();
        open();
    }
    PromptStep choose(const std::string& path) { return {"file_selection_dialog", PromptAnswer::File, path}; }
    // A profile written by another machine: its name and its X encoder offset.
    std::string writeProfile(const char* name, const char* machine, int xEncoderOffset) {
        QorControlPrefs profile;
        profile.driver_type = 0;
        std::snprintf(profile.machine_name, sizeof profile.machine_name, "%s", machine);
        profile.x_home_encoder_offset = xEncoderOffset;
        const std::string path = folder_.file(name);
        QorControlPrefs::save(&profile, path.c_str());
        return path;
    }
};

TEST_F(SettingsProfileGui, ASavedProfileHoldsWhatTheDefaultFileHolds) {
    std::snprintf(prefs_->machine_name, sizeof prefs_->machine_name, "%s", "line 2");
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {{"line2", "line2.qcp"}, {"line3.qcp", "line3.qcp"}, {"line4.QCP", "line4.QCP.qcp"}};
    for (const auto& c : cases) {
        std::filesystem::remove(prefsFilePath());
        EXPECT_EQ(click("save_profile_button", {choose(folder_.file(c.chosen))}).size(), 1u);
        const std::string written = profileFileText(folder_.file(c.written));
        EXPECT_EQ(storedMachineName(folder_.file(c.written)), "line 2");
        EXPECT_NE(written.find("(created)"), std::string::npos) << "the creation time was found and blanked";
        EXPECT_TRUE(written == profileFileText(prefsFilePath())) << c.written;
    }
    EXPECT_FALSE(std::filesystem::exists(folder_.file("line4.QCP")));
}

TEST_F(SettingsProfileGui, ALoadedProfileBecomesTheCurrentPreferences) {
    const std::string path = writeProfile("other.qcp", "other machine", QorControlPrefs::kEncoderOffsetUnset);
    setAdminAccess(true);
    const QorControlPrefs* scoped = &*prefs_;
    click("load_profile_button", {choose(path)});
    const std::shared_ptr<QorControlPrefs> loaded = currentPrefs();
    ASSERT_NE(loaded.get(), scoped);
    EXPECT_STREQ(loaded->machine_name, "other machine");
    EXPECT_EQ(storedMachineName(prefsFilePath()), "other machine");
    EXPECT_NE(g_controller, nullptr);
    setCurrentPrefs(nullptr);  // the scoped record comes back at the end
}

TEST_F(SettingsProfileGui, AFileOfNoPreferencesLeavesThemAndStillRewritesTheDefaultFile) {
    std::snprintf(prefs_->machine_name, sizeof prefs_->machine_name, "%s", "kept");
    const struct {
        const char* what;
        std::string text;
    } cases[] = {{"garbage", std::string("\x01\xff<qorcontrol_prefs", 19) + std::string(5000, 'x')},
                 {"another class", "<?xml version=\"1.0\"?>\n<storable><object class=\"job\"/></storable>\n"},
                 {"empty", ""}};
    setAdminAccess(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder_.file("bad.qcp");
        std::ofstream(path, std::ios::binary) << c.text;
        std::filesystem::remove(prefsFilePath());
        const std::vector<std::string> lines = click("load_profile_button", {choose(path), messageOk()});
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], frameMessageLine("Error loading preferences.", "stop"));
        EXPECT_EQ(currentPrefs().get(), &*prefs_);
        EXPECT_EQ(storedMachineName(prefsFilePath()), "kept");
    }
}

TEST_F(SettingsProfileGui, TheClosedLockLoadsNothing) {
    const std::string path = writeProfile("other.qcp", "other machine", QorControlPrefs::kEncoderOffsetUnset);
    setAdminAccess(false);
    EXPECT_TRUE(click("load_profile_button").empty());
    EXPECT_EQ(currentPrefs().get(), &*prefs_);
    EXPECT_FALSE(std::filesystem::exists(prefsFilePath()));
    EXPECT_TRUE(GTK_WIDGET_SENSITIVE(setting("load_profile_button")));  // the lock leaves the button alone
    GtkStatusbar* bar = GTK_STATUSBAR(lookup_widget(g_main_window, "statusbar"));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(bar->label)),
                 "Settings are locked: a profile loads after the administrator password.");
}

TEST_F(SettingsProfileGui, MovedEncoderOffsetsAreToldAndTheMachinesKept) {
    auto* controller = new testsupport::RecordingController;
    controller->recordingDriver().setName("QorBUS-UDP");  // the bus whose drives keep their offsets
    controller->axes[0]->enabled = true;
    controller->axes[0]->homeEncoderOffset = 1000;
    replaceController(controller);
    prefs_->x_home_encoder_offset = 1000;
    const std::string path = writeProfile("moved.qcp", "moved", 5000);
    setAdminAccess(true);
    const std::vector<std::string> lines = click("load_profile_button", {choose(path), messageOk()});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], frameMessageLine(
                            "ABS Encoder home offsets changed: Please re-run the home procedure !", "stop"));
    EXPECT_STREQ(currentPrefs()->machine_name, "moved");
    EXPECT_EQ(currentPrefs()->x_home_encoder_offset, 1000);
    setCurrentPrefs(nullptr);
}

// The operator is told that the profile was not written.
TEST_F(SettingsProfileGui, AnOverlongProfilePathSavesNoProfileButTheDefaultFile) {
    const std::string path = folder_.file(std::string(2000, 'p'));
    const std::vector<std::string> lines = click("save_profile_button", {choose(path), messageOk()});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], frameMessageLine(("Error: Cannot save preferences file '" +
                                          profilePathFor(path.c_str()) + "': File name too long")
                                             .c_str(),
                                         "stop"));
    EXPECT_TRUE(std::filesystem::exists(prefsFilePath()));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 2);  // drives, the file
}

}  // namespace
