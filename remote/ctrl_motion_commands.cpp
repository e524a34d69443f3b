// The point moves and the speed commands. A move runs on a thread of the server's (runWaiting) and is
// answered once the controller has made it, while the server goes on serving the other clients; only
// moveTo6D with "DontWait" hands its move to the launcher's worker and answers at once. Coordinates and
// speeds that read as no finite number are refused as missing ones, so nothing reaches the planners that they
// would drop without a word; moveTo6D alone takes "nan" for an axis that stays where it is.
#include "control/controller.h"
#include "geometry/angles.h"
#include "platform/clock.h"
#include "remote/ctrl_server.h"
#include "remote/gui_port.h"
#include "remote/remote_motion.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kMoveSpeed = 10000;
constexpr double kPostSettleMs = 2;
constexpr int kAxes6D = 6;
constexpr int kFirstRotary6D = 3;

// moveTo and moveTo6D go only from an idle machine that knows where it is.
bool motionMayStart(CtrlServer& server, CtrlConnection& connection, QorControl& controller) {
    if (replyWhenRunning(server, connection, controller)) {
        return false;
    }
    if (remoteStopPending(controller) || controller.mustHome) {
        server.reply(connection, "ERROR: Emergency");
        return false;
    }
    return true;
}

// The present position with each given coordinate in place; "nan" keeps an axis, angles in degrees.
PathPoint motionTarget6D(QorControl& controller, const double (&given)[kAxes6D]) {
    PathPoint target;
    controller.getPosition(target);
    for (int i = 0; i < kAxes6D; ++i) {
        if (!std::isnan(given[i])) {
            target.*kSixAxes[i] = i < kFirstRotary6D ? given[i] : radians(given[i]);
        }
    }
    return target;
}

}  // namespace

CtrlServer::Number CtrlServer::nextNumber(double& value) {
    const char* word = nextToken();
    if (!word) {
        return Number::kMissing;
    }
    const double number = strtod(word, nullptr);
    if (!std::isfinite(number)) {
        return Number::kNotFinite;
    }
    value = number;
    return Number::kRead;
}

bool CtrlServer::nextPoint(point3d& point) {
    return nextNumber(point.x) == Number::kRead && nextNumber(point.y) == Number::kRead &&
           nextNumber(point.z) == Number::kRead;
}

void CtrlServer::moveHome(CtrlConnection& connection) {
    const WaitedController controller(*this);
    if (!controller || !remoteDriver(*this, connection, controller.get()) ||
        replyWhenRunning(*this, connection, *controller)) {
        return;
    }
    // A stop asked once the command is accepted, even before its thread takes the machine, ends it.
    const uint64_t accepted = controller->stopsSoFar();
    runWaiting(connection, [accepted](QorControl& c) {
        c.backdateWork(accepted);
        c.setRunning(true);
        c.homeAll();
        c.setRunning(false);
        g_remote_motion = true;
        return waitedReply(c, "OK: Home");
    });
}

// Without a Z the move goes to Z 0, and a speed is read only after a Z: peers rely on both.
void CtrlServer::moveTo(CtrlConnection& connection) {
    point3d target{};
    double speed = kMoveSpeed;
    if (nextNumber(target.x) != Number::kRead || nextNumber(target.y) != Number::kRead) {
        reply(connection, "ERROR: No Coordinates");
        return;
    }
    const Number z = nextNumber(target.z);
    const Number speedRead = z == Number::kRead ? nextNumber(speed) : Number::kMissing;
    if (z == Number::kNotFinite) {
        reply(connection, "ERROR: No Coordinates");
        return;
    }
    if (speedRead == Number::kNotFinite) {
        reply(connection, "ERROR: Invalid speed.");
        return;
    }
    const WaitedController controller(*this);
    if (!controller || !motionMayStart(*this, connection, *controller)) {
        return;
    }
    runWaitingMove(
        *this, connection, [target, speed](QorControl& c) { c.moveTo(target, speed); }, "OK: MoveTo");
}

void CtrlServer::moveTo6D(CtrlConnection& connection) {
    double given[kAxes6D];
    for (double& value : given) {
        if (!nextDouble(value) || std::isinf(value)) {
            reply(connection, "ERROR: No Coordinates");
            return;
        }
    }
    double speed = kMoveSpeed;
    bool dontWait = false;
    if (const Number speedRead = nextNumber(speed); speedRead == Number::kNotFinite) {
        reply(connection, "ERROR: Invalid speed.");
        return;
    } else if (speedRead == Number::kRead) {
        const char* word = nextToken();
        dontWait = word && std::strcmp(word, "DontWait") == 0;
    }
    PathPoint target;
    {
        const WaitedController controller(*this);
        if (!controller) {
            return;
        }
        target = motionTarget6D(*controller, given);
        if (!motionMayStart(*this, connection, *controller)) {
            return;
        }
        if (!dontWait) {
            runWaitingMove(
                *this, connection, [target, speed](QorControl& c) { c.moveToPoint(target, speed); },
                remoteText("OK: MoveTo6D %s", "Done"));
            return;
        }
    }
    target.f = speed;
    startMoveWorker(connection, target);
}

// The worker gets a copy of its own, so a later command cannot change a target not yet taken, and the
// machine taken for work here and marked running before the worker exists, so no other move starts
// and no other client's wait runs in between. The launcher may wait for the previous worker meanwhile:
// a worker refuses a machine held for work at once, so none waits for this hold. Held by other work
// (the operator's), the machine takes no move.
void CtrlServer::startMoveWorker(CtrlConnection& connection, const PathPoint& target) {
    auto work = std::make_unique<RemoteMoveWork>(target);
    if (!work->use) {
        reply(connection, "ERROR: Controller is running");
        return;
    }
    QorControl& marked = *work->use.get();
    marked.setRunning(true);
    GuiPort* const port = g_gui_port;
    if (!port || !port->requestThread(moveTo6DThread, work.get())) {
        marked.setRunning(false);
        reply(connection, "ERROR: Cannot start thread");
        return;
    }
    work.release();  // the worker's: it lets the machine go at the move's end
    platform::currentClock().sleep(kPostSettleMs);
    const ControllerUse controller;
    g_remote_motion = true;
    if (!controller || !replyWhenStopped(*this, connection, *controller.get())) {
        reply(connection, "OK: MoveTo6D %s", "Started");
    }
}

void CtrlServer::delay(CtrlConnection& connection) {
    double milliseconds = 0;
    if (nextNumber(milliseconds) != Number::kRead) {
        reply(connection, "ERROR: No delay specified.");
        return;
    }
    runWaiting(
        connection,
        [milliseconds](QorControl& controller) {
            controller.delay(milliseconds);
            return waitedReply(controller, "OK: Delay");
        },
        CtrlWorkKind::kDelay);
}

// A factor that is no number would reach every move the planners make afterwards.
void CtrlServer::setRelativeSpeed(CtrlConnection& connection) {
    double percent = 0;
    if (nextNumber(percent) != Number::kRead) {
        reply(connection, "ERROR: No Relative Speed");
        return;
    }
    if (const ControllerUse controller; controller && controller->relativeSpeedEnabled) {
        controller->relativeSpeed = percent / 100;
    }
    reply(connection, "OK: Relative Speed %lg", percent);
}

void CtrlServer::getRelativeSpeed(CtrlConnection& connection) {
    const ControllerUse controller;
    const bool applies = controller && controller->relativeSpeedEnabled;
    reply(connection, "OK: Relative Speed = %lg", applies ? controller->relativeSpeed * 100 : 100.0);
}

// Held in mm/s, sent in m/min.
void CtrlServer::getMaximumSpeed(CtrlConnection& connection) {
    const ControllerUse controller;
    reply(connection, "OK: Max Speed = %lg", controller ? controller->maxAxisSpeed * 60 / 1000 : 0.0);
}
