// The sensor searches: the drives move toward a target until an input of the controller's first
// driver switches, and the reply tells where that happened. Angles are degrees on the wire and
// radians in the controller; every argument is checked before anything moves.
#include "control/controller.h"
#include "drivers/logic_input.h"
#include "geometry/angles.h"
#include "remote/ctrl_server.h"
#include "remote/remote_motion.h"

#include <cstring>
#include <string>

namespace {

constexpr int kProbeWithoutRelease = -2;  // locateSensor's second input: keep the sensor switched
constexpr char kSensorAxisLetters[] = "XYZABC";
constexpr int kFirstRotarySensorAxis = 3;

int sensorInputCount(const QorControl& controller) {
    return controller.driver ? controller.driver->getNumInputs() : -1;
}

// The searches of a point or an axis take any input up to and including the driver's count.
bool sensorInputInRange(const QorControl& controller, int input) {
    return input >= 0 && input <= sensorInputCount(controller);
}

// The six-axis search takes one of the driver's own inputs, or a virtual input whose definition holds.
bool sensorInputOfAxesMove(const QorControl& controller, int input) {
    if (input >= 0 && input < sensorInputCount(controller)) {
        return true;
    }
    const IBDriver* driver = controller.driver.get();
    if (!driver || input < int(kFirstVirtualInput)) {
        return false;  // tested before the subtraction, which the most negative int would overflow
    }
    const int logic = input - int(kFirstVirtualInput);
    return logic < driver->virtualInputCount() && driver->virtualInputs[size_t(logic)].isValid(*driver);
}

// Input 1 of the point and axis searches; false after the refusal.
bool sensorReadFirstInput(CtrlServer& server, CtrlConnection& connection, const QorControl& controller,
                          int& input) {
    if (server.nextInt(input) && sensorInputInRange(controller, input)) {
        return true;
    }
    server.reply(connection, "ERROR: Invalid sensor input 1.");
    return false;
}

// The reply of a search: "ERROR: Emergency" after a stop, "ERROR: Fail" when nothing switched, else
// the location found.
std::string sensorSearchReply(QorControl& controller, bool switched, const std::string& location) {
    return waitedReply(controller, switched ? location : "ERROR: Fail");
}

}  // namespace

void CtrlServer::locateSensor(CtrlConnection& connection) {
    point3d target;
    if (!nextPoint(target)) {
        reply(connection, "ERROR: No Coordinates");
        return;
    }
    double speed = 0;
    if (!readNeededSpeed(*this, connection, speed)) {
        return;
    }
    const WaitedController controller(*this);
    if (!controller) {
        return;
    }
    int input = -1;
    if (!sensorReadFirstInput(*this, connection, *controller, input)) {
        return;
    }
    int input2 = input;
    if (nextInt(input2) && input2 != kProbeWithoutRelease && !sensorInputInRange(*controller, input2)) {
        reply(connection, "ERROR: Invalid sensor input 2.");
        return;
    }
    if (replyWhenRunning(*this, connection, *controller)) {
        return;
    }
    runWaiting(connection, [target, speed, input, input2](QorControl& c) {
        point3d goal = target;
        point3d found{};
        bool switched = false;
        runRemoteMove(c, [&] { switched = c.driveMoveTo(&goal, &found, speed, input, input2); });
        return sensorSearchReply(
            c, switched, remoteText("OK: Location X=%.5lf Y=%.5lf Z=%.5lf", found.x, found.y, found.z));
    });
}

void CtrlServer::locateSensorAlongAxis(CtrlConnection& connection) {
    const char* axis = nextToken();
    const char* slot = axis && std::strlen(axis) == 1 ? std::strchr(kSensorAxisLetters, axis[0]) : nullptr;
    if (!slot) {
        reply(connection, "ERROR: Invalid Axis");
        return;
    }
    const char letter = *slot;
    const bool rotary = slot - kSensorAxisLetters >= kFirstRotarySensorAxis;
    double target = 0;
    if (nextNumber(target) != Number::kRead) {
        reply(connection, "ERROR: No Coordinates");
        return;
    }
    double speed = 0;
    if (!readNeededSpeed(*this, connection, speed)) {
        return;
    }
    const WaitedController controller(*this);
    if (!controller) {
        return;
    }
    int input = -1;
    if (!sensorReadFirstInput(*this, connection, *controller, input)) {
        return;
    }
    int input2 = input;
    if (nextInt(input2) && !sensorInputInRange(*controller, input2)) {
        reply(connection, "ERROR: Invalid sensor input 2.");
        return;
    }
    int fineTune = 0;
    if (nextInt(fineTune) && fineTune != 0 && fineTune != 1) {
        reply(connection, "ERROR: Invalid fine-tune argument.");
        return;
    }
    if (rotary) {
        target = radians(target);
        speed = radians(speed);
    }
    if (replyWhenRunning(*this, connection, *controller)) {
        return;
    }
    runWaiting(connection, [letter, target, speed, input, input2, fineTune, rotary](QorControl& c) {
        double found = 0;
        bool switched = false;
        runRemoteMove(c, [&] {
            switched = c.driveMoveAxis(letter, target, &found, speed, input, input2, fineTune == 1);
        });
        return sensorSearchReply(
            c, switched, remoteText("OK: AxisLocation=%.5lf", rotary ? found * kDegreesPerRadian : found));
    });
}

void CtrlServer::moveToSensor(CtrlConnection& connection) {
    const WaitedController controller(*this);
    if (!controller) {
        return;
    }
    PathPoint target;
    controller->getPosition(target);
    for (int i = 0; i < 6; ++i) {
        double& value = target.*kSixAxes[i];
        if (nextNumber(value) != Number::kRead) {
            reply(connection, "ERROR: Insuficient Coordinates");
            return;
        }
        if (i >= kFirstRotarySensorAxis) {
            value = radians(value);
        }
    }
    double speed = 0;
    if (!readNeededSpeed(*this, connection, speed)) {
        return;
    }
    int input = -1;
    if (!nextInt(input) || !sensorInputOfAxesMove(*controller, input)) {
        reply(connection, "ERROR: Invalid sensor input 1.");
        return;
    }
    if (replyWhenRunning(*this, connection, *controller)) {
        return;
    }
    runWaiting(connection, [target, speed, input](QorControl& c) {
        PathPoint goal = target;
        bool switched = false;
        runRemoteMove(c, [&] { switched = c.driveMoveAxes(&goal, speed, input); });
        PathPoint here;
        c.getPosition(here);
        return sensorSearchReply(
            c, switched,
            remoteText("OK: Location X=%.5lf Y=%.5lf Z=%.5lf A=%.5f B=%.5f C=%.5f", here.x, here.y, here.z,
                       here.a * kDegreesPerRadian, here.b * kDegreesPerRadian, here.c * kDegreesPerRadian));
    });
}
