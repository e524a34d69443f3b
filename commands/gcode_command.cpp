#include "commands/gcode_command.h"

#include "app/controller_not_ready.h"
#include "app/message_window.h"
#include "app/worker_threads.h"
#include "commands/command_refusals.h"
#include "commands/operator_prompts.h"
#include "commands/worker_handoff.h"
#include "control/controller.h"
#include "control/controller_use.h"
#include "dialogs/dialog_layout.h"
#include "program/action_context.h"
#include "program/flow_actions.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

constexpr const char* kGcodePrompt = "Please enter a GCode command ?";

// The program "%", the line, "M30", each ended by a line feed.
bool writeSingleGcodeFile(const std::string& line) {
    FILE* file = std::fopen(kSingleGcodeFile, "w");
    if (!file) {
        return false;
    }
    const bool written = std::fprintf(file, "%%\n%s\nM30\n", line.c_str()) > 0;
    return std::fclose(file) == 0 && written;
}

// Writes and runs one line; false when the loop must end (the operator has been told why).
bool runGcodeLine(const std::string& line) {
    if (!writeSingleGcodeFile(line)) {
        // Shown untranslated.
        showMessage("Cannot create single gcode file.", false, true, false);
        return false;
    }
    // The prompt's loop may have let a reload replace the controller.
    if (!g_controller || refusedWhileRunning()) {
        return false;
    }
    if (g_controller->checkStop(true)) {
        controllerNotReady(false, true);
        return false;
    }
    showMessage(catalogueText(kTextDomain, "Executing - please wait!"), true, false, false);
    if (handOffToWorker(gcodeCommandThread, nullptr, kGcodeWait) == HandoffEnd::NotPosted) {
        return false;
    }
    hideMessage();
    // The machine settles before the readiness check reads its state.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return !controllerNotReady(false, true);
}

// The prompt's answer as a copy: the prompt's text lives only until the window is used again.
bool askGcodeLine(const char* initial, std::string& line) {
    const char* answer = askValue(catalogueText(kTextDomain, kGcodePrompt), initial, false);
    if (!answer) {
        return false;
    }
    line = answer;
    return true;
}

bool machineMustHome() {
    ControllerUse use;
    return use && use->mustHome;
}

}  // namespace

void on_execute_gcode_activate(GtkAction*, gpointer initialText) {
    if (!g_controller || refusedWhileRunning()) {
        return;
    }
    if (g_controller->mustHome) {
        showRefusal("Please move Home !");
        return;
    }
    std::string line;
    for (const char* offered = static_cast<const char*>(initialText); askGcodeLine(offered, line);
         offered = nullptr) {
        if (!runGcodeLine(line)) {
            return;
        }
    }
}

void* gcodeCommandThread(void*) {
    if (machineMustHome()) {
        refuseWorker();
        return nullptr;
    }
    runWorker(WorkerOptions{}, [](QorControl& controller) {
        ActionContext context;
        subprogramAction action(0, kSingleGcodeFile, {});
        action.execute(&controller, &context);
    });
    return nullptr;
}
