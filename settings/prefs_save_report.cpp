/*
 * Saves the preferences and, on failure, reports the file and the system's reason in a message.
 */
#include "settings/prefs_save_report.h"

#include "app/message_window.h"
#include "commands/command_refusals.h"
#include "config/prefs_paths.h"
#include "config/qorcontrol_prefs.h"

#include <cerrno>
#include <cstring>
#include <string>

bool savePrefsOrTell(QorControlPrefs& prefs, const char* path) {
    if (QorControlPrefs::save(&prefs, path)) {
        return true;
    }
    // Taken before prefsFilePath and the message building, since later calls may overwrite errno.
    const std::string reason = std::strerror(errno);
    const std::string file = path ? path : prefsFilePath();
    showMessage(
        catalogueFormatted("Error: Cannot save preferences file '%s': %s", file.c_str(), reason.c_str())
            .c_str(),
        false, true, false);
    return false;
}
