// Profiles: whole preference records saved to and loaded from files of the operator's choice. Either
// way the dialog is applied afterwards, so the default preferences file and the controller follow.
#include "settings/settings_dialog_frame.h"

#include "app/message_window.h"
#include "app/status_text.h"
#include "commands/file_prompt.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "settings/admin_lock.h"
#include "settings/prefs_save_report.h"

#include <libintl.h>

#include <cstring>
#include <memory>

namespace {

constexpr const char* kProfileExtension = ".qcp";
// The chosen path is kept to what the profile buffer always held, with room for the extension.
constexpr std::size_t kProfilePathMax = 1019;

const char* profileText(const char* text) {
    return dgettext("qorcontrol", text);
}

// The loaded record becomes the current one; the machine's absolute-encoder home offsets stay the
// machine's, and the operator hears when the profile's differ.
void takeLoadedProfile(std::shared_ptr<QorControlPrefs> loaded) {
    const std::shared_ptr<QorControlPrefs> current = currentPrefs();
    if (g_controller && g_controller->hasDriveHomeOffsets() &&
        loaded->takeHomeEncoderOffsets(current.get())) {
        showMessage(profileText("ABS Encoder home offsets changed: Please re-run the home procedure !"),
                    false, true, false);
    }
    // Threads that took the old record keep it until they let go.
    setCurrentPrefs(std::move(loaded));
}

}  // namespace

std::string profilePathFor(const char* chosen) {
    std::string path = std::string(chosen).substr(0, kProfilePathMax);
    const std::size_t extension = std::strlen(kProfileExtension);
    if (path.size() < extension || path.compare(path.size() - extension, extension, kProfileExtension) != 0) {
        path += kProfileExtension;
    }
    return path;
}

void on_save_profile_button_clicked(GtkButton*, gpointer) {
    if (settingsRefusedWhileRunning()) {
        return;
    }
    const char* chosen = askFileName(profileText("Save profile ?"), "*.qcp", false, "*");
    if (!chosen) {
        return;
    }
    const std::string path = profilePathFor(chosen);
    if (applySettingsDialog()) {
        savePrefsOrTell(*currentPrefs(), path.c_str());
    }
}

void on_load_profile_button_clicked(GtkButton*, gpointer) {
    if (!g_admin_unlocked) {
        setStatusText(profileText("Settings are locked: a profile loads after the administrator password."));
        return;
    }
    if (settingsRefusedWhileRunning()) {
        return;
    }
    const char* chosen = askFileName(profileText("Load profile ?"), "*.qcp", true, "*");
    if (!chosen) {
        return;
    }
    if (std::shared_ptr<QorControlPrefs> loaded{QorControlPrefs::load(chosen)}) {
        takeLoadedProfile(std::move(loaded));
    } else {
        showMessage(profileText("Error loading preferences."), false, true, false);
    }
    on_settings_activate(nullptr, nullptr);
    applySettingsDialog();
}
