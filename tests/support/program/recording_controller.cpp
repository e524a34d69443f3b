/*
 * Plays the machine controller for tests: commands become text lines in a trace, and moves only
 * change a position held in memory. A command first goes through record, which runs the test's
 * hook and checks for a scripted stop before adding the line; moves then go through travelTo,
 * which adds up the length and can end partway. jog and manualMotion instead loop until a stop
 * flag ends them, and jog keeps its commands in a list of its own under a mutex.
 */
#include "tests/support/program/recording_controller.h"

#include "config/qorcontrol_prefs.h"
#include "control/jog_correction.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace testsupport {

namespace {

// Nothing here waits on the clock; a preset rate spares the two-second calibration.
const QorControlPrefs& withTickRate(const QorControlPrefs& prefs) {
    if (g_tsc_ticks_per_second <= 0) {
        g_tsc_ticks_per_second = 1e9;
    }
    return prefs;
}

// %g keeps six significant digits and drops trailing zeros, so expected trace texts must be
// written that way: 2.50 gives "2.5" and 1234567 gives "1.23457e+06".
std::string number(double v) {
    char text[32];
    snprintf(text, sizeof text, "%g", v);
    return text;
}

// Starts from a copy, so the rotary axes and the other fields keep their values when only x, y and
// z move.
PathPoint atXYZ(const PathPoint& from, const point3d& p) {
    PathPoint r = from;
    r.x = p.x;
    r.y = p.y;
    r.z = p.z;
    return r;
}

}  // namespace

// withTickRate runs while the base class's argument is evaluated, so the rate is set before the
// QorControl constructor begins. The driver member owns the recorder; recorder_ only points at it
// and is good as long as driver holds it.
RecordingController::RecordingController() : QorControl(withTickRate(*currentPrefs()), true) {
    auto recorder = std::make_unique<RecordingDriver>();
    recorder_ = recorder.get();
    driver = std::move(recorder);
}

void RecordingController::record(const char* name, std::initializer_list<double> args,
                                 const std::string& tail) {
    if (onCall) {
        onCall();
    }
    // The calls after the n-th find the stop pending.
    checkStop(false);
    // The call that meets the stop is still traced: with stopAfterCalls at 2, the third call finds
    // two lines, raises stopRequested and adds its own line, and its travelTo then refuses to
    // move.
    std::string line = name;
    for (double v : args) {
        line += ' ' + number(v);
    }
    trace_.push_back(line + tail);
}

// Tells whether the whole move was made. Length counts x, y and z alone, so a pure turn of the
// rotary axes adds nothing to it.
bool RecordingController::travelTo(const PathPoint& p) {
    if (stopRequested) {
        return false;
    }
    const double length =
        std::sqrt((p.x - position_.x) * (p.x - position_.x) + (p.y - position_.y) * (p.y - position_.y) +
                  (p.z - position_.z) * (p.z - position_.z));
    if (stopAfterLength >= 0 && travelled_ + length >= stopAfterLength) {
        // Ends the move where the limit falls: with a limit of 10, 7 travelled and a move of 6, t
        // is 3 / 6 = 0.5, so the position stops halfway and pathLengthDone grows by 3. A move that
        // reaches the limit exactly gets t = 1 and also raises the stop. A move of zero length
        // takes t = 1 to avoid dividing by zero.
        const double t = length > 0 ? (stopAfterLength - travelled_) / length : 1;
        position_.x += t * (p.x - position_.x);
        position_.y += t * (p.y - position_.y);
        position_.z += t * (p.z - position_.z);
        pathLengthDone = pathLengthDone + (stopAfterLength - travelled_);
        travelled_ = stopAfterLength;
        stopRequested = true;
        return false;
    }
    position_ = p;
    travelled_ += length;
    pathLengthDone = pathLengthDone + length;
    return true;
}

void RecordingController::moveTo(const point3d& target, double speed) {
    record("moveTo", {target.x, target.y, target.z, speed});
    travelTo(atXYZ(position_, target));
}

void RecordingController::moveToPoint(const PathPoint& target, double speed) {
    record("moveToPoint", {target.x, target.y, target.z, target.a, target.b, target.c, speed});
    // Both values are taken after record, so they include whatever onCall has just changed.
    runningAtLastMoveToPoint = running;
    workHeldAtLastMoveToPoint = workHolds > 0;
    travelTo(target);
}

// A null point turns the axis on the spot; with a point, x and y travel there at the present
// height.
void RecordingController::positionCAxis(double angle, const point3d* point) {
    if (point) {
        record("positionCAxis", {angle, point->x, point->y});
        travelTo(atXYZ(position_, {point->x, point->y, position_.z}));
    } else {
        record("positionCAxis", {angle});
    }
    position_.c = angle;
}

void RecordingController::movePath(const PointList& path, double speed, double maxSpeed, bool noFilter) {
    std::string points;
    for (int i = 0; i < path.count; ++i) {
        const point3d& p = path.points[size_t(i)];
        points += ' ' + number(p.x) + ',' + number(p.y) + ',' + number(p.z);
    }
    record("movePath", {speed, maxSpeed, double(noFilter)}, points);
    // pathLengthDone starts anew with each path, while travelled_ runs on, so stopAfterLength is
    // measured across all moves.
    pathLengthDone = 0;
    // The loop condition does the travelling: the first refused or shortened move ends the path,
    // and the points after it are not visited.
    for (int i = 0; i < path.count && travelTo(atXYZ(position_, path.points[size_t(i)])); ++i) {
    }
}

void RecordingController::movePath6D(int count, PathPoint* points, bool plan) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const PathPoint& p = points[i];
        text += ' ' + number(p.x) + ',' + number(p.y) + ',' + number(p.z) + ',' + number(p.a) + ',' +
                number(p.b) + ',' + number(p.c);
    }
    record("movePath6D", {double(plan)}, text);
    pathLengthDone = 0;
    // The points are passed whole, so a, b and c are taken over along with x, y and z.
    for (int i = 0; i < count && travelTo(points[i]); ++i) {
    }
}

void RecordingController::selectTool(int tool, bool) {
    record("selectTool", {double(tool)});
    currentTool = tool;
}

void RecordingController::enableTool(bool flag) {
    record("enableTool", {double(flag)});
    toolEnabled = true;
}

void RecordingController::disableTool(bool flag) {
    record("disableTool", {double(flag)});
    toolEnabled = false;
}

void RecordingController::spindleOn() {
    record("spindleOn", {});
    spindleRunning = true;
}

void RecordingController::spindleOff(bool noWait) {
    record("spindleOff", {double(noWait)});
    spindleRunning = false;
}

void RecordingController::setSpindleSpeed(double fraction) {
    record("setSpindleSpeed", {fraction});
    // Traced first, then handed on, so the base class's own handling still runs.
    QorControl::setSpindleSpeed(fraction);
}

void RecordingController::setToolIntensity(double fraction) {
    record("setToolIntensity", {fraction});
    QorControl::setToolIntensity(fraction);
}

void RecordingController::delay(double milliseconds) {
    record("delay", {milliseconds});
}

// Does not wait: the timeout is only traced and the input is read once. A pending stop gives false
// before the input is looked at.
bool RecordingController::waitDigitalInput(int input, bool state, double timeoutMs) {
    record("waitDigitalInput", {double(input), double(state), timeoutMs});
    return !checkStop(false) && recorder_->readInput(unsigned(input), nullptr) == state;
}

bool RecordingController::waitMotionQueue(int ticks) {
    record("waitMotionQueue", {double(ticks)});
    return true;
}

bool RecordingController::waitStartButton() {
    record("waitStartButton", {});
    return !checkStop(false);
}

void RecordingController::handlePause(bool drivesLeftOff) {
    record("handlePause", {double(drivesLeftOff)});
}

void RecordingController::homeAll() {
    record("homeAll", {});
    mustHome = false;
}

void RecordingController::homeAxisByNumber(int axis) {
    record("homeAxisByNumber", {double(axis)});
}

// With driveMoveSucceeds off, neither the position nor *result is touched. Otherwise *result is
// where the travel ended, which is short of the target when stopAfterLength cut it.
bool RecordingController::driveMoveTo(const point3d* target, point3d* result, double speed, int input,
                                      int input2) {
    record("driveMoveTo", {target->x, target->y, target->z, speed, double(input), double(input2)});
    if (!driveMoveSucceeds) {
        return false;
    }
    travelTo(atXYZ(position_, *target));
    *result = {position_.x, position_.y, position_.z};
    return true;
}

PathPoint& RecordingController::getPosition(PathPoint& position) {
    position = position_;
    position.n = blockNumber;
    return position;
}

void RecordingController::setCurrentPosition(bool mustHomeAfter, const PathPoint& position) {
    record("setCurrentPosition",
           {double(mustHomeAfter), position.x, position.y, position.z, position.a, position.b, position.c});
    // Sets the position without travelling, so the lengths towards stopAfterLength do not grow.
    position_ = position;
    mustHome = mustHomeAfter;
}

// A negative limit switches its condition off. The stop latches: this method raises stopRequested
// and does not clear it. Jog commands are kept outside trace_, so they do not count towards
// stopAfterCalls.
bool RecordingController::checkStop(bool) {
    if ((stopAfterCalls >= 0 && int(trace_.size()) >= stopAfterCalls) ||
        (stopAfterLength >= 0 && travelled_ >= stopAfterLength)) {
        stopRequested = true;
    }
    return stopRequested;
}

namespace {

// Exact comparison is meant to notice the smallest change; fields other than the six axes, f and s
// are ignored.
bool sameJogCommand(const PathPoint& p, const PathPoint& q) {
    for (double PathPoint::*field : kSixAxes) {
        if (p.*field != q.*field) {
            return false;
        }
    }
    return p.f == q.f && p.s == q.s;
}

void offerJogStep(const PathPoint& command, const PathPoint& from) {
    const JogCorrection correction = g_jog_correction;
    if (!correction) {
        return;
    }
    // f scales the step when positive, else the command counts as it is: an axis value of 2 with f
    // at 0.5, from position 10, gives an increment of 1 and a target of 11. Both are local copies,
    // so position_ stays as it was.
    const double step = command.f > 0 ? command.f : 1;
    PathPoint increment = command;
    PathPoint target = from;
    for (double PathPoint::*field : kSixAxes) {
        increment.*field = command.*field * step;
        target.*field += increment.*field;
    }
    correction(target, increment);
}

}  // namespace

void RecordingController::logJogCommand(const PathPoint& command) {
    std::string line = "jog";
    for (double v :
         {command.x, command.y, command.z, command.a, command.b, command.c, command.f, command.s}) {
        line += ' ' + number(v);
    }
    // The tests may read the list from another thread while jog runs, so adding to it and copying
    // it take the same lock.
    std::lock_guard<std::mutex> lock(jogMutex_);
    jogCommands_.push_back(line);
}

// Clears the seek target first, so a command left from before is not carried out, and compares
// with those same zeros, so the clearing is not logged. After that it polls about every
// millisecond and logs changes only; a return to zero is a change too, but a command replaced
// between two polls is not seen.
int RecordingController::jog() {
    manualStopRequested = false;
    PathPoint last = seekTarget();
    last.x = last.y = last.z = last.a = last.b = last.c = last.f = last.s = 0;
    setSeekTarget(last);
    while (!manualStopRequested && !stopRequested) {
        const PathPoint command = seekTarget();
        if (!sameJogCommand(command, last)) {
            last = command;
            logJogCommand(command);
            offerJogStep(command, position_);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

bool RecordingController::manualMotion() {
    manualStopRequested = false;
    while (!manualStopRequested && !stopRequested && !paused && running) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Cleared again so that a used request does not linger. The trace line is added only now, so
    // it marks the end of the manual motion, not its start.
    manualStopRequested = false;
    record("manualMotion", {});
    return true;
}

std::vector<std::string> RecordingController::jogCommands() const {
    std::lock_guard<std::mutex> lock(jogMutex_);
    return jogCommands_;
}

void RecordingController::setMotionParams(double workingAcc, double rapidAcc, int edgePrecision,
                                          int curvePrecision, double blendRadius) {
    record("setMotionParams",
           {workingAcc, rapidAcc, double(edgePrecision), double(curvePrecision), blendRadius});
    QorControl::setMotionParams(workingAcc, rapidAcc, edgePrecision, curvePrecision, blendRadius);
}

void RecordingController::setAdaptiveFeedLimit(double amperes) {
    record("setAdaptiveFeedLimit", {amperes});
}

void RecordingController::headUp() {
    record("headUp", {});
}

void RecordingController::headDown() {
    record("headDown", {});
}

void RecordingController::swapHeads() {
    record("swapHeads", {});
    secondHeadActive = !secondHeadActive;
}

RasterLineResult RecordingController::rasterLine(const point3d& start, const point3d& end, point3d& runOutEnd,
                                                 double speed, const std::vector<uint8_t>& pixels,
                                                 double& firstPixelLag) {
    std::string bytes = " ";
    // Two hex digits per pixel without separators: 255, 0, 16 becomes "ff0010".
    for (uint8_t b : pixels) {
        char hex[3];
        snprintf(hex, sizeof hex, "%02x", b);
        bytes += hex;
    }
    record("rasterLine",
           {start.x, start.y, start.z, end.x, end.y, end.z, runOutEnd.x, runOutEnd.y, runOutEnd.z, speed},
           bytes);
    // Scripted lags and results are used up from the front, one per line; once a list is empty the
    // lag is 0 and the result kDone.
    firstPixelLag = 0;
    if (!rasterLags.empty()) {
        firstPixelLag = rasterLags.front();
        rasterLags.erase(rasterLags.begin());
    }
    RasterLineResult result = RasterLineResult::kDone;
    if (!rasterResults.empty()) {
        result = rasterResults.front();
        rasterResults.erase(rasterResults.begin());
    }
    if (result == RasterLineResult::kStopped) {
        stopRequested = true;
    } else if (result == RasterLineResult::kDone) {
        // A finished line travels through its start, end and run-out, so stopAfterLength can still
        // end it partway. Other results leave the position alone.
        for (const point3d& p : {start, end, runOutEnd}) {
            travelTo(atXYZ(position_, p));
        }
    }
    return result;
}

}  // namespace testsupport
