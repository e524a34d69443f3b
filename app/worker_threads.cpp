#include "app/worker_threads.h"

#include "app/gtk_iterations.h"
#include "app/message_window.h"
#include "app/thread_hooks.h"
#include "app/thread_priority.h"
#include "commands/selection_commands.h"
#include "control/controller.h"
#include "control/controller_use.h"
#include "jobs/job.h"

#include <libintl.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

std::atomic<bool> g_worker_started{false};
std::atomic<bool> g_worker_finished{false};
std::atomic<unsigned> g_worker_runs{0};
std::atomic<bool> g_machine_work_result{false};
std::atomic<bool> g_worker_refused{false};

namespace {

// A wait pass's GTK work: one iteration, then every window event already queued. A window moved over
// the warehouse table's hundreds of fields queues thousands of them; taken one a pass, an Emergency
// press behind them would wait for minutes. Bounded, so a window that keeps queueing events cannot
// keep the wait from looking at its work.
constexpr int kMostEventsAPass = 10000;

WaitPassHook g_wait_pass_hook = nullptr;  // GTK thread

// The window's last posted worker: g_worker_runs as it was created. Written and read on the GTK thread.
bool g_window_worker_posted = false;
unsigned g_window_worker_runs_before = 0;

// The controller's stop count as the window posted its worker: that worker's work was accepted then,
// so a stop asked between the post and its hold ends it (a homing would take it for the stop it
// recovers from). Valid for the worker of that post alone: while no run has ended since and the
// controller is the one counted.
struct PostedStops {
    bool pending = false;
    unsigned runsBefore = 0;
    unsigned generation = 0;
    uint64_t stops = 0;
};
std::mutex g_posted_stops_lock;
PostedStops g_posted_stops;

// GTK thread, before the post: the worker may hold the machine before the post returns.
void notePostedStops(unsigned runsBefore) {
    PostedStops posted{g_controller != nullptr, runsBefore, controllerGeneration(), 0};
    if (posted.pending) {
        posted.stops = g_controller->stopsSoFar();
    }
    const std::lock_guard<std::mutex> lock(g_posted_stops_lock);
    g_posted_stops = posted;
}

bool workerControllerFree() {
    ControllerUse use;
    return use && !use->running;
}

// The running mark, and with it, when withOutput, the machine-running output (its delay waited as
// it switches on).
void markRunning(QorControl& controller, bool on, bool withOutput) {
    if (withOutput) {
        controller.setRunning(on);
    } else if (on) {
        controller.beginWork(controller.running);
    } else {
        controller.endWork(controller.running);
    }
}

void workerSleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The work under the worker's hold of the controller; false when refused.
bool workUnderHold(const WorkerOptions& options, const std::function<void(QorControl&)>& work) {
    ControllerUse use(ControllerHold::kWork);
    if (!use || use->running) {
        return false;
    }
    backdateToWindowPost(use);
    QorControl& controller = *use.get();
    g_machine_work_result.store(machineWorkHook(true), std::memory_order_release);
    if (options.raisePriority) {
        raiseThreadPriority(false);
    }
    if (options.resetJobTimer) {
        controller.resetJobTimer();
    }
    markRunning(controller, true, options.runningOutput);
    g_worker_started.store(true, std::memory_order_release);
    work(controller);
    if (options.drainQueue && controller.driver) {
        controller.driver->waitQueueLevel(0);
    }
    markRunning(controller, false, options.runningOutput);
    return true;
}

// A command's work that the window waits for, on the window's stack. The worker reads it only
// within its run, which ends before the window's wait does.
struct WindowWork {
    const WorkerOptions& options;
    const std::function<void(QorControl&)>& work;
    bool ran = false;  // written by the worker before its run ends, read by the window after
};

// The window's sleep between two wait passes (ms).
constexpr int kWindowWorkSleepMs = 10;

void* windowWorkThread(void* argument) {
    WindowWork& request = *static_cast<WindowWork*>(argument);
    runWorker(request.options, [&request](QorControl& controller) {
        request.ran = true;
        request.work(controller);
    });
    return nullptr;
}

}  // namespace

void endWorkerRun() {
    g_worker_finished.store(true, std::memory_order_release);
    g_worker_runs.fetch_add(1, std::memory_order_acq_rel);
}

void refuseWorker() {
    g_worker_started.store(true, std::memory_order_release);
    endWorkerRun();
}

void refuseBusyWorker() {
    g_worker_refused.store(true, std::memory_order_release);
    refuseWorker();
}

bool runWorker(const WorkerOptions& options, const std::function<void(QorControl&)>& work) {
    g_worker_finished.store(false, std::memory_order_release);
    if (options.busyRetryMs > 0 && !workerControllerFree()) {
        workerSleepMs(options.busyRetryMs);
    }
    // The run ends once the hold is given back (its last hand-over made), so a caller that waits for
    // the end uses the controller only when this thread no longer does.
    if (!workUnderHold(options, work)) {
        refuseBusyWorker();
        return false;
    }
    endWorkerRun();
    return true;
}

bool postWindowWorker(ThreadEntry entry, void* argument, bool detached, unsigned* runsBefore) {
    unsigned before = g_worker_runs.load(std::memory_order_acquire);
    notePostedStops(before);
    if (!requestThread(entry, argument, detached, &before)) {
        return false;
    }
    g_window_worker_posted = true;
    g_window_worker_runs_before = before;
    if (runsBefore) {
        *runsBefore = before;
    }
    return true;
}

void backdateToWindowPost(const ControllerUse& use) {
    PostedStops posted;
    {
        const std::lock_guard<std::mutex> lock(g_posted_stops_lock);
        posted = std::exchange(g_posted_stops, PostedStops{});
    }
    const bool ours = posted.pending && posted.generation == controllerGeneration() &&
                      posted.runsBefore == g_worker_runs.load(std::memory_order_acquire);
    if (use && ours) {
        use->backdateWork(posted.stops);
    }
}

bool windowWorkerPending() {
    return g_window_worker_posted && !workerEnded(WorkerTicket{g_window_worker_runs_before});
}

bool machineWorkedBesideWindow(const QorControl& controller) {
    return windowWorkerPending() || controller.machineMoving();
}

bool postWorker(ThreadEntry worker, void* argument, WorkerWait wait, WorkerTicket& ticket) {
    (wait == WorkerWait::Started ? g_worker_started : g_worker_finished)
        .store(false, std::memory_order_release);
    if (postWindowWorker(worker, argument, false, &ticket.runsBefore)) {
        return true;
    }
    showMessage(dgettext("qorcontrol", "Error: Cannot start controller thread."), false, true, false);
    return false;
}

bool workerEnded(const WorkerTicket& ticket) {
    // Unsigned difference: right across the counter's wrap.
    return g_worker_runs.load(std::memory_order_acquire) - ticket.runsBefore != 0;
}

bool workerStartedAndIdle(const WorkerTicket& ticket) {
    return g_worker_started.load(std::memory_order_acquire) && workerEnded(ticket) &&
           !(g_controller && g_controller->running);
}

void installWaitPassHook(WaitPassHook hook) {
    g_wait_pass_hook = hook;
}

void runWaitPass() {
    if (g_wait_pass_hook) {
        g_wait_pass_hook();
    }
    runPendingIterations(1);
    for (int event = 0; event < kMostEventsAPass && gdk_events_pending(); ++event) {
        gtk_main_iteration_do(FALSE);
    }
}

void pumpGtkUntil(const std::function<bool()>& condition, int sleepMs) {
    while (!condition()) {
        runWaitPass();
        workerSleepMs(sleepMs);
    }
}

bool runWorkerAndWait(const WorkerOptions& options, const std::function<void(QorControl&)>& work,
                      bool refusalWaits) {
    WindowWork request{options, work};
    WorkerTicket ticket;
    g_worker_started.store(false, std::memory_order_release);
    if (!postWorker(windowWorkThread, &request, WorkerWait::Finished, ticket)) {
        return false;
    }
    pumpGtkUntil([&ticket] { return workerEnded(ticket); }, kWindowWorkSleepMs);
    if (!request.ran) {
        tellMachineBusy(refusalWaits);
    }
    return request.ran;
}

void tellMachineBusy(bool waits) {
    if (g_controller) {
        showMessage(dgettext("qorcontrol", "Controller is running !"), false, waits, false);
    }
}

WindowHold::WindowHold(const WorkerOptions& options) : options_(options) {
    g_worker_started.store(false, std::memory_order_release);
    if (!postWorker(holdThread, this, WorkerWait::Finished, ticket_)) {
        return;
    }
    // The worker either holds until the release or has ended refused.
    pumpGtkUntil([this] { return workerHolds() || workerEnded(ticket_); }, kWindowWorkSleepMs);
    held_ = workerHolds();
    if (!held_) {
        tellMachineBusy(true);
    }
}

WindowHold::~WindowHold() {
    release();
}

bool WindowHold::run(const std::function<void(QorControl&)>& step) {
    if (!held_) {
        return false;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        step_ = &step;
    }
    changed_.notify_all();
    pumpGtkUntil([this] { return stepDone(); }, kWindowWorkSleepMs);
    return true;
}

void WindowHold::release() {
    if (!held_) {
        return;
    }
    held_ = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        releasing_ = true;
    }
    changed_.notify_all();
    pumpGtkUntil([this] { return workerEnded(ticket_); }, kWindowWorkSleepMs);
}

// The hold lives on the window's stack until the worker's run has ended: runWorker reads its options
// and calls serve only within that run.
void* WindowHold::holdThread(void* argument) {
    WindowHold& hold = *static_cast<WindowHold*>(argument);
    runWorker(hold.options_, [&hold](QorControl& controller) { hold.serve(controller); });
    return nullptr;
}

void WindowHold::serve(QorControl& controller) {
    std::unique_lock<std::mutex> lock(mutex_);
    holding_ = true;
    for (;;) {
        changed_.wait(lock, [this] { return step_ || releasing_; });
        const std::function<void(QorControl&)>* const step = step_;
        if (!step) {
            return;
        }
        lock.unlock();
        (*step)(controller);
        lock.lock();
        step_ = nullptr;
    }
}

bool WindowHold::workerHolds() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return holding_;
}

bool WindowHold::stepDone() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return !step_;
}

void destroyController() {
    replaceController(nullptr);
}

void discardCurrentJob() {
    // The selection points into the job's lines.
    on_unselect_activate(nullptr, nullptr);
    setCurrentJob(nullptr);
}
