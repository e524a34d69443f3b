// What the command server's moving commands share: the wait for a controller, the frame every remote
// move runs in, the stop check of the replies, the sweep of an arc and the worker of a move that
// does not wait.
#pragma once

#include "control/controller_use.h"
#include "geometry/path_point.h"
#include "persistence/point3d.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>

class CtrlServer;
struct CtrlConnection;
class IBDriver;
class QorControl;
struct ControllerView;

// The reply of a command that needs the controller's driver when it has none (its device could not be had).
extern const char kNoDriverReply[];

// Set after every remote move; the GUI's refresh treats it like a running controller once (position
// display and view) and clears it.
extern std::atomic<bool> g_remote_motion;

// The remote commands running on threads of their own (moves and waits), each holding the controller
// while it runs: the controller is not replaced meanwhile, since that would wait for them to end.
extern std::atomic<int> g_remote_works_running;

// The controller while it is rebuilt is none for a moment: this waits in 1 ms steps until there is
// one, or until the server is asked to stop (then it holds none). Held like a ControllerUse, so it
// must not be held while waiting for the GTK thread.
class WaitedController {
  public:
    explicit WaitedController(const CtrlServer& server);
    WaitedController(const WaitedController&) = delete;
    WaitedController& operator=(const WaitedController&) = delete;

    QorControl* get() const { return use_ ? use_->get() : nullptr; }
    QorControl* operator->() const { return get(); }
    QorControl& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

  private:
    std::optional<ControllerUse> use_;
};

// The controller's head driver; none when there is no controller or it has no driver, and then the
// error is replied.
IBDriver* remoteDriver(CtrlServer& server, CtrlConnection& connection, const QorControl* controller);

// Another thread moves or waits on the controller (a remote command's or a job's), so the server
// reads only the view it publishes and hands the intensity over instead of writing it.
bool remoteMachineBusy(const QorControl& controller);
// The view a reply reports: as the moving thread last published it, or, with none moving, as the
// controller stands now.
ControllerView remoteView(QorControl& controller);

// Any thread works the machine: a remote command's or the window's. Its stop test, alarm scan and fault
// poll are then that thread's alone.
bool remoteMachineWorks(const QorControl& controller);

// True when motion must stop: the controller's stop test without the full driver poll. Beside a move
// or a wait the test and the bus are the thread's that works: only the stop flags it settles and the
// fault its last stop test found are read.
bool remoteStopPending(QorControl& controller);

// A move asked for while the controller runs: "ERROR: Controller is running" replied, and true. Every
// remote move asks first, the lock holder too: two threads must never plan on one controller.
bool replyWhenRunning(CtrlServer& server, CtrlConnection& connection, const QorControl& controller);

// The stop check's reply: "ERROR: Emergency", and true, when it reports a stop.
bool replyWhenStopped(CtrlServer& server, CtrlConnection& connection, QorControl& controller);
// The reply text of a command that waited on its own thread, made on that thread: "ERROR: Emergency"
// when its stop check reports a stop, else done.
std::string waitedReply(QorControl& controller, std::string done);
// printf into a text, for such replies.
std::string remoteText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A speed the command needs: a finite number above 0; false, "ERROR: Invalid speed." replied, else.
bool readNeededSpeed(CtrlServer& server, CtrlConnection& connection, double& speed);

// Runs move as a remote move: the controller marked running and the GUI's work hook around it, then
// g_remote_motion set.
void runRemoteMove(QorControl& controller, const std::function<void()>& move);

// What a remote move looks at on its own thread once it holds the machine, before anything runs: the
// reply that refuses it, or none.
using RemoteMoveRefusal = const char* (*)(const QorControl& controller);

// What a command switches off, run even when a stop refused the command: a stop must never keep on a
// spindle, a tool or a valve that a client asks off.
using RemoteOffSteps = std::function<void(QorControl&)>;

// Runs task on a thread of its own (CtrlServer::runWaiting) once it holds the machine, unless a stop was
// raised since the server accepted the command or one is still pending: then only offSteps (when given)
// run and the reply is "ERROR: Emergency". So a command accepted before a stop (waiting for the machine,
// or its line held behind another's work) moves and switches nothing on after it.
void runAcceptedWork(CtrlServer& server, CtrlConnection& connection,
                     std::function<std::string(QorControl&)> task, RemoteOffSteps offSteps = nullptr);

// Runs move in the frame of runRemoteMove as accepted work (runAcceptedWork, with offSteps), unless
// refusal (when given) answers a reply; its reply is done unless the stop check then reports a stop.
void runWaitingMove(CtrlServer& server, CtrlConnection& connection, std::function<void(QorControl&)> move,
                    std::string done, RemoteMoveRefusal refusal = nullptr, RemoteOffSteps offSteps = nullptr);

// The signed angle (radians) an arc sweeps about centre from start, with its end fixed by end's
// direction in XY: counter-clockwise (0 to 2 pi, a full turn for no angle) when positive, else
// clockwise (-2 pi to 0). Z plays no part.
double remoteArcSweep(const point3d& start, const point3d& end, const point3d& centre, bool positive);

// What the poster of a move that does not wait hands its worker: a copy of the target (A, B, C in
// radians, F the speed) and the machine, taken for work by the poster and marked running, so that
// from the command's checks to the move's end no other move starts and no other client's wait runs.
struct RemoteMoveWork {
    explicit RemoteMoveWork(const PathPoint& point) : target(point) {}
    PathPoint target;
    ControllerUse use{ControllerHold::kWork};
};

// The worker of a move that does not wait: argument is a RemoteMoveWork made with new whose use holds
// the controller, which the worker owns. It moves in the work hook, clears the running mark 200 ms
// after the move, and then lets the machine go.
void* moveTo6DThread(void* argument);
