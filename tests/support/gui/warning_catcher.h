// Catches the program's own GLib warnings (the default log domain) while it lives, so a test can check
// them instead of letting them reach the terminal.
#pragma once

#include <glib.h>

#include <string>
#include <vector>

namespace testsupport {

class WarningCatcher {
  public:
    WarningCatcher();
    ~WarningCatcher();
    WarningCatcher(const WarningCatcher&) = delete;
    WarningCatcher& operator=(const WarningCatcher&) = delete;

    const std::vector<std::string>& messages() const { return messages_; }

  private:
    static void keep(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer catcher);

    guint handler_;
    std::vector<std::string> messages_;
};

}  // namespace testsupport
