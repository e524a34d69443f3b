/*
 * Carries remote commands from the server's thread to the machine and decides whether they may
 * still move it. runWaitingMove wraps a move in the running mark and passes it to runAcceptedWork,
 * which notes the stop count and lets a thread of its own compare it once it holds the controller.
 * moveTo6DThread is the other path, for a move whose poster already holds the machine. The count
 * of running works and the controller's own marks decide whether a caller may run the stop test
 * itself or must only read its flags.
 */
#include "remote/remote_motion.h"

#include "control/controller.h"
#include "geometry/angles.h"
#include "remote/ctrl_server.h"
#include "remote/gui_port.h"

#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <thread>

std::atomic<bool> g_remote_motion{false};
std::atomic<int> g_remote_works_running{0};

const char kNoDriverReply[] = "ERROR: Unsuported by driver";

namespace {

const char kEmergencyReply[] = "ERROR: Emergency";

constexpr double kWorkerSettleMs = 200;

// Without a GUI (the stand-alone server) there is no platform work around a move.
void remoteWorkHook(bool starting) {
    if (GuiPort* port = g_gui_port) {
        port->machineWorkHook(starting);
    }
}

}  // namespace

WaitedController::WaitedController(const CtrlServer& server) {
    for (;;) {
        use_.emplace();
        if (*use_) {
            return;
        }
        // The hold is given back before sleeping, since replacing the controller waits for its
        // holders. It also leaves use_ empty when the server stops, so get() returns null.
        use_.reset();
        if (server.stopRequested()) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

IBDriver* remoteDriver(CtrlServer& server, CtrlConnection& connection, const QorControl* controller) {
    IBDriver* driver = controller ? controller->driver.get() : nullptr;
    if (!driver) {
        server.reply(connection, "%s", kNoDriverReply);
    }
    return driver;
}

bool remoteMachineBusy(const QorControl& controller) {
    return g_remote_works_running > 0 || controller.running || controller.homing;
}

// Taken afresh only under the controller's hand-over lock and while no thread holds it for work: the
// window's own work (a position preset at the start) writes the axes under a work hold.
ControllerView remoteView(QorControl& controller) {
    return remoteMachineBusy(controller) ? controller.view.load() : controller.currentView();
}

bool remoteMachineWorks(const QorControl& controller) {
    return g_remote_works_running > 0 || controller.machineMoving();
}

bool remoteStopPending(QorControl& controller) {
    if (remoteMachineWorks(controller)) {
        return controller.stopFlagged();
    }
    return controller.checkStop(false);
}

bool replyWhenRunning(CtrlServer& server, CtrlConnection& connection, const QorControl& controller) {
    if (!controller.running) {
        return false;
    }
    server.reply(connection, "ERROR: Controller is running");
    return true;
}

bool replyWhenStopped(CtrlServer& server, CtrlConnection& connection, QorControl& controller) {
    if (!remoteStopPending(controller)) {
        return false;
    }
    server.reply(connection, "%s", kEmergencyReply);
    return true;
}

// Calls the stop test directly because this thread is the one working the machine.
// remoteStopPending would see work running and only read the flags already settled.
std::string waitedReply(QorControl& controller, std::string done) {
    return controller.checkStop(false) ? kEmergencyReply : done;
}

std::string remoteText(const char* format, ...) {
    // A text longer than the reply buffer is cut to fit, with its end mark kept.
    char text[CtrlServer::kReplyBufferSize];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

bool readNeededSpeed(CtrlServer& server, CtrlConnection& connection, double& speed) {
    if (server.nextNumber(speed) == CtrlServer::Number::kRead && speed > 0) {
        return true;
    }
    server.reply(connection, "ERROR: Invalid speed.");
    return false;
}

void runRemoteMove(QorControl& controller, const std::function<void()>& move) {
    controller.setRunning(true);
    remoteWorkHook(true);
    move();
    remoteWorkHook(false);
    controller.setRunning(false);
    // Set after the running mark is cleared, so a move that starts and ends between two refreshes
    // still gets its final position drawn.
    g_remote_motion = true;
}

// The count is taken without waiting for a controller: the caller may hold one already, and while the
// controller is rebuilt only a stop still pending tells.
void runAcceptedWork(CtrlServer& server, CtrlConnection& connection,
                     std::function<std::string(QorControl&)> task, RemoteOffSteps offSteps) {
    std::optional<uint64_t> accepted;
    // The hold lasts only for this if statement and is gone before the work is handed over. With
    // no controller, accepted stays empty and the count comparison is skipped.
    if (const ControllerUse controller; controller) {
        accepted = controller->stopsSoFar();
    }
    server.runWaiting(connection, [task = std::move(task), offSteps = std::move(offSteps),
                                   accepted](QorControl& controller) {
        // Catches a stop raised and cleared again while the command waited: accepted at count 4
        // and started at count 5, it is refused although no stop is pending any more.
        const bool stoppedSince = accepted && controller.stopsSoFar() != *accepted;
        if (!stoppedSince && !remoteStopPending(controller)) {
            return task(controller);
        }
        // These steps run only on the refused path; a task that is carried out has to do its own
        // switching off.
        if (offSteps) {
            offSteps(controller);
        }
        return std::string(kEmergencyReply);
    });
}

void runWaitingMove(CtrlServer& server, CtrlConnection& connection, std::function<void(QorControl&)> move,
                    std::string done, RemoteMoveRefusal refusal, RemoteOffSteps offSteps) {
    runAcceptedWork(
        server, connection,
        [move = std::move(move), done = std::move(done), refusal](QorControl& controller) {
            // Asked after the stop check, so a stop's reply comes first, and before the frame, so
            // a refused move never marks the controller running.
            if (const char* refused = refusal ? refusal(controller) : nullptr) {
                return std::string(refused);
            }
            runRemoteMove(controller, [&] { move(controller); });
            return waitedReply(controller, done);
        },
        std::move(offSteps));
}

// The angle between the two radii is taken in XY alone, so a centre off the start's height does not
// shorten the cosine.
double remoteArcSweep(const point3d& start, const point3d& end, const point3d& centre, bool positive) {
    const double sx = start.x - centre.x;
    const double sy = start.y - centre.y;
    const double ex = end.x - centre.x;
    const double ey = end.y - centre.y;
    double startRadius = std::hypot(sx, sy);
    double endRadius = std::hypot(ex, ey);
    // A point on the centre has no direction. Radii of 1 avoid dividing by zero; the products are
    // 0 as well, so the angle comes out as a quarter turn.
    if (startRadius == 0 || endRadius == 0) {
        startRadius = endRadius = 1;
    }
    const double cosine = (sx * ex + sy * ey) / (startRadius * endRadius);
    // Rounding can carry the cosine just past 1 or -1, where acos would return NaN.
    double angle = cosine < -1 ? kPi : cosine > 1 ? 0 : std::acos(cosine);
    if (sx * ey - ex * sy < 0) {
        angle = -angle;
    }
    // acos and the sign give the shorter way round; a full turn is added or taken off when that
    // runs against the wanted direction. From (1,0) to (0,1) about the origin the angle is pi/2:
    // positive keeps it, otherwise it becomes pi/2 - 2 pi = -3 pi/2.
    if (positive && angle <= 0) {
        angle += kFullTurn;
    } else if (!positive && angle >= 0) {
        angle -= kFullTurn;
    }
    return angle;
}

void* moveTo6DThread(void* argument) {
    const std::unique_ptr<RemoteMoveWork> work(static_cast<RemoteMoveWork*>(argument));
    // The poster took the hold on its own thread, so it is moved to this one before the controller
    // is touched. work is destroyed on return, after the running mark is cleared, so the machine
    // is let go last.
    work->use.holdOnThisThread();
    QorControl& controller = *work->use.get();
    controller.setRunning(true);
    remoteWorkHook(true);
    controller.moveToPoint(work->target, work->target.f);
    remoteWorkHook(false);
    controller.clock.sleep(kWorkerSettleMs);
    controller.setRunning(false);
    return nullptr;
}
