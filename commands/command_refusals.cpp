#include "commands/command_refusals.h"

#include "app/message_window.h"
#include "commands/job_execution_state.h"
#include "control/controller.h"
#include "dialogs/dialog_layout.h"
#include "remote/remote_motion.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

std::string catalogueFormatted(const char* format, ...) {
    const char* translated = catalogueText(kTextDomain, format);
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, translated, measuring);
    va_end(measuring);
    std::string text(size_t(std::max(length, 0)) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), translated, arguments);
    va_end(arguments);
    text.resize(size_t(std::max(length, 0)));
    return text;
}

void showRefusal(const char* text) {
    showMessage(catalogueText(kTextDomain, text), false, true, false);
}

bool machineWorkRunning() {
    // Only the GTK thread replaces g_controller, so it reads it without a guard. A remote command
    // waiting or moving on its thread has the machine as a run has it.
    return (g_controller && g_controller->running) || g_remote_works_running > 0;
}

bool controllerOrEstimateRunning() {
    // The estimate runs the current job on a worker of its own: the job must not change or go
    // meanwhile either.
    return machineWorkRunning() || g_simulation_in_progress;
}

bool refusedWhileRunning() {
    if (controllerOrEstimateRunning()) {
        showRefusal("Controller is running !");
        return true;
    }
    return false;
}
