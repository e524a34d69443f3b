// The worker protocol and the waiting caller. Every worker entry (a thread posted with requestThread)
// runs its machine work through runWorker, which keeps the marks the GUI waits on:
//
//   void* homeThread(void* argument) {
//       const HomeRequest request = *static_cast<HomeRequest*>(argument);  // copy before the work
//       runWorker(WorkerOptions{}, [&](QorControl& controller) { controller.homeAll(); });
//       return nullptr;
//   }
//
// runWorker clears g_worker_finished; refuses, setting both marks, without a controller or while it
// is running; otherwise calls machineWorkHook(true) into g_machine_work_result, raises the thread's
// priority (unless told not to), marks the controller running (the machine-running output with it,
// unless told not to), sets g_worker_started, works, waits for the driver's queue to drain, clears
// the running mark, lets the controller go and sets g_worker_finished. Each end, a
// refusal too, then advances g_worker_runs. The argument record may live on the poster's stack: copy what the
// work needs before calling runWorker (the caller may return once g_worker_started is set). The work gets the
// controller under a ControllerUse, held for the whole run, so a swap waits for the run's end.
//
// A GUI handler (GTK thread) has the machine do a command's work with runWorkerAndWait, or starts a
// worker of its own and waits for it in steps:
//
//   WorkerTicket ticket;
//   if (!postWorker(homeThread, &request, WorkerWait::Finished, ticket)) return;  // told the operator
//   pumpGtkUntil([&] { return workerEnded(ticket); }, 20);
//
// g_worker_finished has a second consumer, the refresh timer's end-of-run step, which clears it from
// inside the caller's pump. So a caller waiting for its worker's end compares run counters instead:
// the ticket holds g_worker_runs as it was when its worker was created (earlier workers had all ended
// and been joined by then), and its worker's end makes the counter larger. Never wait for
// g_worker_finished itself.
#pragma once

#include "app/thread_launcher.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class ControllerUse;
class QorControl;

// Written by the worker, read and cleared by the GUI: the worker has taken the controller (or gave up
// at once); the worker has ended its machine work (the refresh timer clears it when it handles the
// end of a run).
extern std::atomic<bool> g_worker_started;
extern std::atomic<bool> g_worker_finished;
// The run counter: advanced once at the end of every worker run, a refusal included, after
// g_worker_finished is set. Only waiting callers read it; nobody clears it.
extern std::atomic<unsigned> g_worker_runs;
// The last machineWorkHook result a worker stored.
extern std::atomic<bool> g_machine_work_result;
// Written by a worker refused because the machine is another's (refuseBusyWorker), read and cleared by
// the window's hand-off (commands/worker_handoff.h), which tells the operator.
extern std::atomic<bool> g_worker_refused;

struct WorkerOptions {
    // A controller missing or running at the start: wait this long (ms) once and look again before
    // refusing; 0 refuses at once.
    int busyRetryMs = 0;
    // Restart the controller's job timer before the work.
    bool resetJobTimer = false;
    // The work moved the machine: wait until the driver's motion queue has drained before the end.
    bool drainQueue = true;
    // Motion timing needs the raised priority; waits and feeds keep the one they were started with.
    bool raisePriority = true;
    // The running mark switches the machine-running output too (and waits its delay); a work that only
    // brings the drives back marks the machine running without it.
    bool runningOutput = true;
};

// The window's one door for handing machine work to a worker: posts it as requestThread does and,
// once posted, counts it as work on the machine until its run ends (refused, stopped or finished),
// though it may not hold the controller yet; the window's Emergency then raises the stop for it
// instead of switching the drives off beside it, and the refresh timer leaves its idle duties.
bool postWindowWorker(ThreadEntry entry, void* argument, bool detached, unsigned* runsBefore = nullptr);
// On the worker the window posted, once its work guard holds the machine: the work counts as accepted
// at the post, so a stop asked since ends it. A worker posted otherwise finds nothing to take.
void backdateToWindowPost(const ControllerUse& use);
// A worker the window posted has not ended its run. GTK thread.
bool windowWorkerPending();
// Work on the machine, as the window must count it: such a worker, or any work hold or work mark (a
// run, a homing, a jog, a dwell), whoever set it. GTK thread.
bool machineWorkedBesideWindow(const QorControl& controller);

// The protocol's two ends, for a worker whose steps differ from runWorker's (the job run): the
// finished mark, then the run counter; a refusal sets both marks, so a caller waiting on either goes on.
void endWorkerRun();
void refuseWorker();
// refuseWorker for a worker that found the machine another's (held for work or marked running) or no
// controller: g_worker_refused is set first, so a window that waits on either mark finds it.
void refuseBusyWorker();

// The worker protocol around work (see above). True when the work ran, false on a refusal.
bool runWorker(const WorkerOptions& options, const std::function<void(QorControl& controller)>& work);

// What a waiting caller waits for: its worker has started and the controller's running mark is
// clear again, or its worker has ended.
enum class WorkerWait { Started, Finished };

struct WorkerTicket {
    unsigned runsBefore = 0;  // g_worker_runs when the worker was created
};

// The waiting caller's first steps: clears the mark it will wait on, posts worker with argument
// (detached false). False after showing the operator "Error: Cannot start controller thread." (stop
// icon, waiting for OK) when the worker could not be started.
bool postWorker(ThreadEntry worker, void* argument, WorkerWait wait, WorkerTicket& ticket);
// The ticket's worker has ended (refused or finished).
bool workerEnded(const WorkerTicket& ticket);
// The worker has started, the controller (if any) is not running, and the ticket's worker has
// ended: it clears the running mark before it lets the controller go, and the caller goes on to use
// the controller only once the worker no longer does.
bool workerStartedAndIdle(const WorkerTicket& ticket);
// One pass of every window wait that runs while a worker moves the machine (GTK thread): one
// non-blocking GTK iteration (timers and idle callbacks due run), then every window event already
// queued, up to a bound, so that an Emergency press is never kept behind a queue of redraws.
void runWaitPass();
// Called at the start of every wait pass; none: nothing. For a test that must act at a pass of a wait
// and count the passes that follow.
using WaitPassHook = void (*)();
void installWaitPassHook(WaitPassHook hook);
// A wait pass and a sleep of sleepMs, until condition holds.
void pumpGtkUntil(const std::function<bool()>& condition, int sleepMs);
// The window's one way to have the machine do a command's work (GTK thread): work runs on a worker
// posted as the window's (postWindowWorker), inside runWorker, so it holds the work guard and the
// running mark from its first step to its last, and the window waits with wait passes, taking its
// Emergency meanwhile. Both worker marks are cleared before the post. True when the work ran. False when no
// worker started ("Error: Cannot start controller thread." shown) or the worker was refused, the machine
// being another's: then, with a controller, "Controller is running !" shown (waiting for the operator's
// OK when refusalWaits); nothing of the work ran.
bool runWorkerAndWait(const WorkerOptions& options, const std::function<void(QorControl& controller)>& work,
                      bool refusalWaits = true);
// What the window tells of its work refused, the machine being another's: with a controller, "Controller is
// running !" (waiting for the operator's OK when waits). GTK thread.
void tellMachineBusy(bool waits);

// The window's machine work in steps with work of the window's own between them (a camera's look): one
// worker posted as the window's holds the machine from the hold's start to its release, as runWorker holds
// it for one work (the work guard and the running mark), so no other work and no remote command moves the
// machine between two steps, and the window's Emergency stops the step in hand. The window waits for the
// worker with wait passes. GTK thread.
class WindowHold {
  public:
    // Posts the worker and waits until it holds the machine. Nothing held when no worker started ("Error:
    // Cannot start controller thread." shown) or it was refused, the machine being another's (told, as
    // runWorkerAndWait tells).
    explicit WindowHold(const WorkerOptions& options);
    // release()
    ~WindowHold();
    WindowHold(const WindowHold&) = delete;
    WindowHold& operator=(const WindowHold&) = delete;

    // The holding worker does step; returns once it is done. False, nothing done, when nothing is held.
    bool run(const std::function<void(QorControl& controller)>& step);
    // The worker ends its work (the queue drained, the running mark cleared, as runWorker ends it) and lets
    // the machine go; returns once its run has ended. Nothing when nothing is held.
    void release();

  private:
    static void* holdThread(void* argument);
    // On the worker, holding the machine: the window's steps until the release.
    void serve(QorControl& controller);
    bool workerHolds();
    bool stepDone();

    const WorkerOptions options_;
    WorkerTicket ticket_;
    bool held_ = false;  // the window's view
    std::mutex mutex_;
    std::condition_variable changed_;
    // Under mutex_: the worker holds the machine; the step it is to do next (none); the window lets go.
    bool holding_ = false;
    const std::function<void(QorControl&)>* step_ = nullptr;
    bool releasing_ = false;
};

// GTK thread only, while no worker uses them: takes the controller away and deletes it once no other
// thread holds it (replaceController); drops the shell's reference to the current job, which goes
// when its last user lets it go.
void destroyController();
void discardCurrentJob();
