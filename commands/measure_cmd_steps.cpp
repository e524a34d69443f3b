/*
 * Carries a measuring command from its refusals to its shown result. Guards, login and homing come
 * first and end the command before a worker exists; then the worker is posted and the GUI thread
 * loops, handling events between short sleeps, until the worker's end or an early condition.
 * Whether the worker got the machine is asked after that wait, before any result is read. Values
 * then go to the warehouse tool in use, if there is one, and to the server through a job made for
 * that upload.
 */
#include "commands/measure_cmd_steps.h"

#include "app/gtk_iterations.h"
#include "app/message_window.h"
#include "commands/command_refusals.h"
#include "commands/homing_commands.h"
#include "commands/server_job_commands.h"
#include "commands/worker_handoff.h"
#include "config/prefs_paths.h"
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "control/controller.h"
#include "control/status_message.h"
#include "control/tool_changes.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/dialog_registry.h"
#include "jobs/job.h"
#include "platform/clock.h"
#include "remote/prod_server.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr int kMeasureWaitSleepMs = 20;

bool measureWindowShown() {
    return g_message_dialog && GTK_WIDGET_VISIBLE(g_message_dialog);
}

void measureSleep(int milliseconds) {
    platform::currentClock().sleep(milliseconds);
}

}  // namespace

// The conditions are already evaluated when the list arrives, so an earlier guard cannot shield a
// later one from a null pointer; each must test its own.
bool refusedByGuards(std::initializer_list<MeasureGuard> guards) {
    for (const MeasureGuard& guard : guards) {
        if (guard.refuses) {
            showRefusal(guard.text);
            return true;
        }
    }
    return false;
}

bool homeBeforeMeasuring() {
    homeIfNeeded();
    return !g_controller || needsHoming(*g_controller);
}

bool measuringStopped() {
    return !g_controller || g_controller->checkStop(true);
}

bool loggedInForUpload(bool upload) {
    if (upload && !currentPrefs()->prod_server_password_given) {
        askServerLogin();
        return currentPrefs()->prod_server_password_given;
    }
    return true;
}

bool uploading(bool upload) {
    return upload && currentPrefs()->prod_server_password_given;
}

// The caller's table pointer keeps the warehouse alive while it uses the returned index. It can be
// set even when the result is -1, so test the index, not the table.
int warehouseToolInUse(std::shared_ptr<ToolBoxTable>& table) {
    table = currentPrefs()->use_toolbox ? currentToolbox() : nullptr;
    return table && ToolBoxTable::isEntryIndex(table->tool_in_use) ? table->tool_in_use : -1;
}

bool storeWithWarehouseTool(const std::function<void(ToolBoxEntry& entry)>& store) {
    std::shared_ptr<ToolBoxTable> table;
    const int inUse = warehouseToolInUse(table);
    if (inUse < 0) {
        return false;
    }
    // The entry changes first, because both the controller and the saved file take their values
    // from it.
    store(table->entries[inUse]);
    applyTool(*table, g_controller, inUse);
    ToolBoxTable::saveFile(table.get(), toolboxFilePath().c_str());
    return true;
}

// The argument stays the caller's on false, and postMeasurement then frees it; on true the worker
// owns it.
bool postMeasurementWorker(ThreadEntry worker, void* argument, const char* failureText,
                           WorkerTicket& ticket) {
    const HandoffWait wait{true, HandoffCondition::WorkerEnd, kMeasureWaitSleepMs, false,
                           0,    MessageClose::Ignored,       failureText};
    return postHandoffWorker(worker, argument, wait, ticket);
}

bool measurementRefused(const MeasureWork& work) {
    // Meaningful only once the wait is over: before that, false may just mean the work has not
    // begun.
    if (work.ran.load()) {
        return false;
    }
    if (g_controller) {
        showRefusal("Controller is running !");
    }
    return true;
}

void waitForMeasurement(const WorkerTicket& ticket, const char* pleaseWait,
                        const std::function<bool()>& endsEarly) {
    if (pleaseWait) {
        showMessage(catalogueText(kTextDomain, pleaseWait), true, false, false);
    }
    while (!workerEnded(ticket) && !(endsEarly && endsEarly())) {
        runWaitPass();
        if (pleaseWait) {
            stopOnClosedMessage();
        }
        measureSleep(kMeasureWaitSleepMs);
    }
    g_status_message.set(nullptr);
    hideMessage();
}

void showMeasureWarning(const std::string& text) {
    showMessage(text.c_str(), true, true, false);
}

void warnOfChange(const QorControlPrefs& prefs, const char* format, double change, double value) {
    showMeasureWarning(catalogueFormatted(format, displayLength(change, prefs.length_units),
                                          prefs.lengthUnitName(), displayLength(value, prefs.length_units),
                                          prefs.lengthUnitName()));
}

void showMeasuredResult(const std::string& text, int passes, int sleepMs, int openPasses) {
    showMessage(text.c_str(), true, false, false);
    runPendingIterations(1);
    // With 100 passes of 50 ms and 20 open passes, the first 20 run even if the window is closed,
    // about 1 s; from pass 21 a hidden window ends the loop, and 100 passes end it after about 5
    // s.
    for (int pass = 1; pass <= passes && (pass <= openPasses || measureWindowShown()); ++pass) {
        measureSleep(sleepMs);
        runPendingIterations(1);
    }
    hideMessage();
}

std::unique_ptr<Job> uploadOnlyJob() {
    return jobFromServer(currentPrefs()->userver_url, kUploadOnlyServerJob);
}

void uploadToolValue(const char* name, int index, double value, const char* failureText) {
    const std::unique_ptr<Job> job = uploadOnlyJob();
    if (!uploadIndexedServerValue(*job, name, index, value)) {
        showRefusal(failureText);
    }
}
