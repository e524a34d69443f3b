#include "commands/worker_handoff.h"

#include "app/layout_mode.h"
#include "app/message_window.h"
#include "control/controller.h"
#include "dialogs/dialog_registry.h"

#include <gtk/gtk.h>
#include <libintl.h>

#include <chrono>
#include <thread>

namespace {

bool handoffConditionHolds(const WorkerTicket& ticket, HandoffCondition condition,
                           const QorControl* controller) {
    if (!g_worker_started.load(std::memory_order_acquire)) {
        return false;
    }
    if (condition == HandoffCondition::WorkerEnd && !workerEnded(ticket)) {
        return false;
    }
    return !(controller && controller->running);
}

MessageLookHook g_message_look_hook = nullptr;

// Read at every pass: a refresh inside the loop may have rebuilt g_controller.
QorControl* watchedController(QorControl* given) {
    return given ? given : g_controller;
}

void handoffSleep(const HandoffWait& wait, int pass) {
    int ms = wait.sleepMs;
    if (pass < wait.quickPasses) {
        ms = kQuickPassMs;
    } else if (wait.sleepOnlyWhenIdle && gtk_events_pending()) {
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

// The operator closed the message while the machine works, whatever marks the work (a homing, a work
// hold, a run, the posted worker yet to hold): that is the stop request of the layout's message (no
// message window at all is no request). The program hiding its notice, or showing another over it, asks
// nothing.
void stopOnClosedMessage(QorControl* controller) {
    controller = watchedController(controller);
    if (g_message_dialog && g_layout_mode > 0 && messageClosedByOperator() && controller &&
        machineWorkedBesideWindow(*controller)) {
        controller->emergencyStop();
    }
    if (g_message_look_hook) {
        g_message_look_hook();
    }
}

void installMessageLookHook(MessageLookHook hook) {
    g_message_look_hook = hook;
}

bool isWorkerStarted() {
    return g_worker_started.load(std::memory_order_acquire);
}

bool isWorkerFinished() {
    return g_worker_finished.load(std::memory_order_acquire);
}

bool postHandoffWorker(ThreadEntry worker, void* argument, const HandoffWait& wait, WorkerTicket& ticket,
                       WorkerPoster post) {
    g_worker_started.store(false, std::memory_order_release);
    g_worker_refused.store(false, std::memory_order_release);
    if (wait.clearFinished) {
        g_worker_finished.store(false, std::memory_order_release);
    }
    if (post(worker, argument, false, &ticket.runsBefore)) {
        return true;
    }
    showMessage(dgettext("qorcontrol", wait.failureText), false, true, false);
    return false;
}

HandoffEnd waitForHandoff(const WorkerTicket& ticket, const HandoffWait& wait, QorControl* controller) {
    for (int pass = 0; !handoffConditionHolds(ticket, wait.condition, watchedController(controller));
         ++pass) {
        if (wait.onMessageClosed == MessageClose::EndsWait && messageClosedByOperator()) {
            return HandoffEnd::MessageClosed;
        }
        runWaitPass();
        if (wait.onMessageClosed == MessageClose::EmergencyStop) {
            stopOnClosedMessage(watchedController(controller));
        }
        handoffSleep(wait, pass);
    }
    return refusalTold() ? HandoffEnd::NotPosted : HandoffEnd::Done;
}

bool refusalTold() {
    if (!g_worker_refused.load(std::memory_order_acquire)) {
        return false;
    }
    tellMachineBusy(true);
    hideMessage();
    return true;
}

HandoffEnd handOffToWorker(ThreadEntry worker, void* argument, const HandoffWait& wait,
                           QorControl* controller, WorkerPoster post) {
    WorkerTicket ticket;
    if (!postHandoffWorker(worker, argument, wait, ticket, post)) {
        return HandoffEnd::NotPosted;
    }
    return waitForHandoff(ticket, wait, controller);
}
