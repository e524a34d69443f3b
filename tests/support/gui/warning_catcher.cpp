/*
 * Collects the texts of default-domain GLib warnings through a log handler that is given this
 * object's address, which is why the destructor has to remove the handler.
 */
#include "tests/support/gui/warning_catcher.h"

namespace testsupport {

WarningCatcher::WarningCatcher() : handler_(g_log_set_handler(nullptr, G_LOG_LEVEL_WARNING, keep, this)) {}

WarningCatcher::~WarningCatcher() {
    g_log_remove_handler(nullptr, handler_);
}

void WarningCatcher::keep(const gchar*, GLogLevelFlags, const gchar* message, gpointer catcher) {
    static_cast<WarningCatcher*>(catcher)->messages_.push_back(message);
}

}  // namespace testsupport
