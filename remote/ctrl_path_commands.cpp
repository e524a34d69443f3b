// The path moves: an arc from where the head stands, polylines of three or six axes and a scan line
// whose tool intensity follows a list of values. Each runs as one remote move on a thread of the
// server's (runWaiting), answered once it is done.
#include "control/controller.h"
#include "geometry/angles.h"
#include "geometry/point_list.h"
#include "remote/ctrl_server.h"
#include "remote/remote_motion.h"

#include <vector>

namespace {

constexpr double kPathSpeed = 10000;
constexpr double kPathSpeedBound = 10000;  // the controller's own limit
constexpr int kMostPathPoints = 16384;
constexpr int kArcRoom = 16384;
constexpr int kArcPlaneXY = 0;
constexpr int kPathAxes6D = 6;
// Index in kSixAxes of the first angle; the axes before it are lengths and are never converted.
constexpr int kFirstRotaryAxis = 3;

// Checked before the count sizes a buffer, so neither a negative nor a huge count from a client
// reaches an allocation.
bool pathCountValid(int n) {
    return n >= 1 && n <= kMostPathPoints;
}

}  // namespace

// The destination only fixes the angle: the arc keeps the start's radius and Z.
void CtrlServer::arcTo(CtrlConnection& connection) {
    const WaitedController controller(*this);
    if (!controller) {
        return;
    }
    PathPoint here;
    controller->getPosition(here);
    // Only X, Y and Z go into the arc; the rotary axes of the present position are left out.
    const point3d start = xyz(here);
    point3d end;
    point3d centre;
    if (!nextPoint(end)) {
        reply(connection, "Invalid destination XYZ point");
        return;
    }
    if (!nextPoint(centre)) {
        reply(connection, "Invalid center XYZ");
        return;
    }
    int direction = 0;
    double speed = kPathSpeed;
    // The speed is read only after a direction. Without a direction it stays at kPathSpeed, and a
    // missing speed does too, because nextNumber writes its argument only when it has read a
    // finite number.
    if (nextInt(direction) && nextNumber(speed) == Number::kNotFinite) {
        reply(connection, "ERROR: Invalid speed.");
        return;
    }
    if (replyWhenRunning(*this, connection, *controller)) {
        return;
    }
    PointList arc;
    arc.points.resize(kArcRoom);
    arc.points[0] = start;
    // The start is already point 0, so the count must be 1 before appendArc is called.
    arc.count = 1;
    // Any nonzero direction counts as the same one. The sweep is worked out from the position read
    // above, not from where the head stands when the work begins.
    arc.appendArc(centre, remoteArcSweep(start, end, centre, direction != 0), start, kArcPlaneXY);
    runWaitingMove(
        *this, connection,
        [arc = std::move(arc), speed](QorControl& c) { c.movePath(arc, speed, kPathSpeedBound, false); },
        "OK: Arc done");
}

// Takes the count, then X, Y and Z for each point, then an optional speed. The whole path is read
// before the controller is asked for, so a malformed one is refused with nothing moved.
void CtrlServer::polyline(CtrlConnection& connection) {
    int n = 0;
    if (!nextInt(n) || !pathCountValid(n)) {
        reply(connection, "ERROR: Invalid number of points.");
        return;
    }
    PointList path;
    path.points.resize(size_t(n));
    path.count = n;
    // The vector was sized to n, so this reads exactly n triples: a count of 2 takes six numbers,
    // and a seventh is the speed.
    for (point3d& point : path.points) {
        if (!nextPoint(point)) {
            reply(connection, "ERROR: Insuficient number of XYZ coords.");
            return;
        }
    }
    double speed = kPathSpeed;
    if (nextNumber(speed) == Number::kNotFinite) {
        reply(connection, "ERROR: Invalid speed.");
        return;
    }
    const WaitedController controller(*this);
    if (!controller || replyWhenRunning(*this, connection, *controller)) {
        return;
    }
    runWaitingMove(
        *this, connection,
        [path = std::move(path), speed](QorControl& c) { c.movePath(path, speed, kPathSpeedBound, false); },
        "OK: Polyline done");
}

// Point 0 is where the head stands; the others are numbered as sent, their angles in degrees.
void CtrlServer::polyline6D(CtrlConnection& connection) {
    int n = 0;
    if (!nextInt(n) || !pathCountValid(n)) {
        reply(connection, "ERROR: Invalid number of points.");
        return;
    }
    // One slot more than was sent: for n = 2 the points go to 1 and 2, and slot 0 stays free for
    // the start.
    std::vector<PathPoint> points(size_t(n) + 1);
    for (int i = 1; i <= n; ++i) {
        // Follows the order of kSixAxes, so a client must send the three lengths before the three
        // angles of each point.
        for (auto field : kSixAxes) {
            if (nextNumber(points[size_t(i)].*field) != Number::kRead) {
                reply(connection, "ERROR: Insuficient number of points.");
                return;
            }
        }
    }
    double speed = kPathSpeed;
    if (nextNumber(speed) == Number::kNotFinite) {
        reply(connection, "ERROR: Invalid speed.");
        return;
    }
    // Starts at 1 because slot 0 is filled later from the controller. Each sent angle is converted
    // exactly once, 180 becoming about 3.14159, and every point carries the same speed.
    for (int i = 1; i <= n; ++i) {
        PathPoint& p = points[size_t(i)];
        for (int axis = kFirstRotaryAxis; axis < kPathAxes6D; ++axis) {
            p.*kSixAxes[axis] = radians(p.*kSixAxes[axis]);
        }
        p.f = speed;
        p.n = i;
    }
    const WaitedController controller(*this);
    if (!controller || replyWhenRunning(*this, connection, *controller)) {
        return;
    }
    runWaitingMove(
        *this, connection,
        [points = std::move(points), n, speed](QorControl& c) mutable {
            // Read inside the work rather than when the command is parsed, so the path joins on to
            // the real position. The write into the captured vector is why the lambda is mutable.
            c.getPosition(points[0]);  // where the head stands when the path starts
            points[0].f = speed;
            points[0].n = 0;
            // The count includes the start, so three points are passed for n = 2.
            c.movePath6D(n + 1, points.data(), true);
        },
        "OK: Polyline done");
}

void CtrlServer::scanLine(CtrlConnection& connection) {
    point3d start;
    point3d end;
    if (!nextPoint(start) || !nextPoint(end)) {
        reply(connection, "ERROR: No Coordinates");
        return;
    }
    double speed = 0;
    // Unlike the other path commands, this one has no default speed: the command ends here when
    // none could be read.
    if (!readNeededSpeed(*this, connection, speed)) {
        return;
    }
    int n = 0;
    if (!nextInt(n) || !pathCountValid(n)) {
        reply(connection, "ERROR: Invalid number of pixels.");
        return;
    }
    // The count is already known to be 1 to 16384, and one value must follow for each; a missing
    // or non-finite one refuses the whole line before any motion.
    std::vector<double> values(static_cast<size_t>(n));
    for (double& value : values) {
        if (nextNumber(value) != Number::kRead) {
            reply(connection, "ERROR: Invalid pixel data.");
            return;
        }
    }
    const WaitedController controller(*this);
    if (!controller || replyWhenRunning(*this, connection, *controller)) {
        return;
    }
    runWaitingMove(
        *this, connection,
        [start, end, speed, values = std::move(values)](QorControl& c) {
            // The approach runs at kPathSpeed and only the scan at the client's speed. Both belong
            // to one work, so a single reply covers them.
            c.moveTo(start, kPathSpeed);
            c.scanLine(end, speed, values);
        },
        "OK: Scanline done");
}
