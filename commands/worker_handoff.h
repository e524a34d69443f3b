// The operator commands' side of the worker hand-off: a command handler posts one worker and keeps the
// GUI alive in a polling loop until the worker has given the controller back. The worker side (the
// marks, runWorker, the launcher and the priority raise) is the shell's (app/worker_threads.h); here
// are the marks' readers and the one wait loop, whose variants are rows of parameters.
//
//   if (handOffToWorker(moveHomeThread, nullptr, kHomingWait) == HandoffEnd::NotPosted) { undo; return; }
//
// Every wait ends on the shell's run counter or on the started mark, never on g_worker_finished alone:
// the refresh timer clears that mark from inside the loop when it handles the end of a run.
#pragma once

#include "app/worker_threads.h"

class QorControl;

// The worker's marks (app/worker_threads.h).
bool isWorkerStarted();
bool isWorkerFinished();

// What a wait loop waits for, besides the controller's running mark being clear.
enum class HandoffCondition {
    ControllerBack,  // the worker has started (or refused)
    WorkerEnd,       // ... and has ended its run (the finished mark, counted)
};

// What a closed message window does while the worker works.
enum class MessageClose {
    Ignored,
    EmergencyStop,  // with the main window's layout shown: stops the work on the machine
    EndsWait,       // the loop ends
};

struct HandoffWait {
    bool clearFinished;  // the finished mark is cleared before posting, as the started mark always is
    HandoffCondition condition;
    int sleepMs;             // after a pass
    bool sleepOnlyWhenIdle;  // ... only when no GTK events are pending
    int quickPasses;         // the first passes sleep kQuickPassMs instead
    MessageClose onMessageClosed;
    const char* failureText;  // shown (stop, waits) when the worker could not be posted
};

constexpr int kQuickPassMs = 5;
constexpr const char* kThreadFailureText = "Error: Cannot start controller thread.";

// The handlers' variants.
constexpr HandoffWait kHomingWait{
    false, HandoffCondition::ControllerBack, 100, true, 0, MessageClose::EmergencyStop, kThreadFailureText};
constexpr HandoffWait kStartKeyWait{false,
                                    HandoffCondition::ControllerBack,
                                    100,
                                    true,
                                    0,
                                    MessageClose::EmergencyStop,
                                    "Error: Cannot start wait thread."};
constexpr HandoffWait kGcodeWait{
    false, HandoffCondition::ControllerBack, 5, false, 0, MessageClose::Ignored, kThreadFailureText};
constexpr HandoffWait kRollFeedWait{true,
                                    HandoffCondition::WorkerEnd,
                                    100,
                                    true,
                                    0,
                                    MessageClose::EmergencyStop,
                                    "Error: Cannot start feed roll page thread."};
constexpr HandoffWait kSimulationWait{true,
                                      HandoffCondition::WorkerEnd,
                                      20,
                                      false,
                                      250,
                                      MessageClose::EndsWait,
                                      "Error: Cannot start simulation controller thread."};

enum class HandoffEnd {
    NotPosted,      // the operator was told; no worker runs: none could be posted, or the one posted was
                    // refused, the machine being another's
    Done,           // the wait's condition holds
    MessageClosed,  // the operator closed the message window (MessageClose::EndsWait)
};

// How a command posts its worker: postWindowWorker, or what a test installs in its place.
using WorkerPoster = bool (*)(ThreadEntry entry, void* argument, bool detached, unsigned* runsBefore);

// Clears the marks (the refusal's too), posts worker (detached false) through post; on failure shows
// wait.failureText and answers false.
bool postHandoffWorker(ThreadEntry worker, void* argument, const HandoffWait& wait, WorkerTicket& ticket,
                       WorkerPoster post = postWindowWorker);
// The handler's loop for the ticket's worker: a wait pass (runWaitPass), then the variant's sleep,
// until the condition holds. controller: the one whose running mark counts and which a closed message
// stops; none: g_controller. A worker refused, the machine being another's, is told (refusalTold):
// NotPosted then, and the command ends there.
HandoffEnd waitForHandoff(const WorkerTicket& ticket, const HandoffWait& wait,
                          QorControl* controller = nullptr);
// Once the posted worker has started or ended: when it was refused, the machine being another's, the
// operator is told ("Controller is running !" with a controller, waiting for OK) in place of the
// command's notice, which goes, and true. For a wait loop of its own.
bool refusalTold();
// A closed message window while the machine works (machineWorkedBesideWindow) stops it, with the
// main window's layout shown; for a wait loop of its own. controller: none is g_controller.
void stopOnClosedMessage(QorControl* controller = nullptr);
// Called after each look stopOnClosedMessage takes, whatever it found; none: nothing. For a test that
// must know the wait has seen a change of the message window before it goes on.
using MessageLookHook = void (*)();
void installMessageLookHook(MessageLookHook hook);
// Both in one.
HandoffEnd handOffToWorker(ThreadEntry worker, void* argument, const HandoffWait& wait,
                           QorControl* controller = nullptr, WorkerPoster post = postWindowWorker);
