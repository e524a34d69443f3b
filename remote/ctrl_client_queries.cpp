// The client's commands whose reply is parsed.
#include "remote/ctrl_client.h"
#include "remote/ctrl_client_exchange.h"

#include <cstdarg>
#include <cstring>

using ctrlclient::exchange;
using ctrlclient::joined;
using ctrlclient::listFits;

namespace {

// The reply read by the pattern; true when at least wanted values were read.
bool ctrlClientParsed(const CtrlClient* c, int wanted, const char* pattern, ...) {
    // The places must match the pattern's conversions in number and type, those marked with * left
    // out, since nothing checks them at compile time. The text is whatever reply was read last, so
    // this has to follow directly on the exchange it belongs to.
    va_list places;
    va_start(places, pattern);
    int read = vsscanf(c->buffer.c_str(), pattern, places);
    va_end(places);
    // vsscanf stops at the first mismatch, and places filled before it keep their new values, so a
    // false result can leave outputs partly changed. An empty reply gives a negative result, which
    // is below any wanted count of 1 or more. Literal text after the last value read is not
    // verified.
    return read >= wanted;
}

// A reply shorter than head simply compares unequal. The test is case-sensitive and ignores
// whatever follows the head.
bool ctrlClientBeginsWith(const CtrlClient* c, const char* head) {
    return c->buffer.compare(0, strlen(head), head) == 0;
}

// count numbers after the first marker of the reply, separated by blanks.
template <typename Value>
bool ctrlClientParsedList(const CtrlClient* c, const char* marker, const char* format, int count,
                          Value* values) {
    // The marker may stand anywhere in the reply, so the text before it can change without harm.
    const char* at = strstr(c->buffer.c_str(), marker);
    if (!at) {
        return false;
    }
    at += strlen(marker);
    for (int i = 0; i < count; ++i) {
        // %n stores how many characters were consumed but does not count in the result of sscanf,
        // hence the test against 1. With "1 0]" after the marker, the first pass reads 1 with used
        // 1, and the second starts at " 0]" and reads 0 with used 2. Too few numbers give false
        // with the earlier entries already written; surplus numbers are ignored.
        int used = 0;
        if (sscanf(at, format, &values[i], &used) < 1) {
            return false;
        }
        at += used;
    }
    return true;
}

// The shared path of the list reads: items {4, 7} go out as "readdigitalinputs 2 4 7 ", and the
// reply must bring as many numbers, in the same order. The format has to fit Value (%d for int,
// %lf for double) and end in %n, which ctrlClientParsedList needs to move on. A refused count
// sends nothing.
template <typename Value>
bool ctrlClientReadList(CtrlClient* c, const char* command, int count, const int* items, const char* marker,
                        const char* format, Value* values) {
    return listFits(count, CtrlClient::kMaxListEntries) &&
           exchange(c, "%s %d %s", command, count, joined("%d", count, items).c_str()) &&
           ctrlClientParsedList(c, marker, format, count, values);
}

}  // namespace

bool CtrlClient::checkDrivesEnabled(CtrlClient* c, int& enabled) {
    return exchange(c, "checkDrivesEnabled") && ctrlClientParsed(c, 1, "OK: Enabled = %d", &enabled);
}
// %*d skips the output number that the reply repeats and is not counted, so "OK: Output 5 = 1"
// yields one value, the state. The single reads of inputs and variables below work the same way.
bool CtrlClient::checkOutput(CtrlClient* c, int output, int& state) {
    return exchange(c, "checkOutput %d", output) && ctrlClientParsed(c, 1, "OK: Output %*d = %d", &state);
}
bool CtrlClient::checkPolylineDone(CtrlClient* c, int id, int& status) {
    return exchange(c, "checkPolylineDone %d", id) && ctrlClientParsed(c, 1, "OK: Status = %d", &status);
}
bool CtrlClient::getCoordsysOrigin(CtrlClient* c, int system, point3d& origin) {
    return exchange(c, "getCoordsysOrigin %d", system) &&
           ctrlClientParsed(c, 3, "OK: %lf,%lf,%lf", &origin.x, &origin.y, &origin.z);
}

// Uses replied rather than exchange because an error reply is an answer here too: anything that
// does not begin with "OK: Read" sets emergency to 1. Only the lack of a reply returns false, and
// emergency then keeps its old value, so the caller must test the result.
bool CtrlClient::getEmergency(CtrlClient* c, int& emergency) {
    if (!ctrlclient::replied(c, "getemergency")) {
        return false;
    }
    emergency = ctrlClientBeginsWith(c, "OK: Read") ? 0 : 1;
    return true;
}

bool CtrlClient::getInstantSpeed(CtrlClient* c, double& speed) {
    return exchange(c, "getInstantSpeed") && ctrlClientParsed(c, 1, "OK: Speed=%lf", &speed);
}
// None covers a failed exchange, an error reply and a polyline that does not parse; c->error tells
// the error reply from an unparsable one.
std::unique_ptr<RemotePolyline> CtrlClient::getJobLine(CtrlClient* c, int line) {
    return exchange(c, "getJobLine %d", line) ? parsePolyline(c->buffer.c_str()) : nullptr;
}
bool CtrlClient::getJobMaterialThickness(CtrlClient* c, double& thickness) {
    // Cleared first, so a caller that ignores the result sees 0 rather than an old thickness.
    thickness = 0;
    return exchange(c, "getJobMaterialThickness") &&
           ctrlClientParsed(c, 1, "OK: Thickness = %lf", &thickness);
}
// The width 256 leaves room for the closing zero in the 257 characters. The set needs at least one
// character, so an empty type, '', returns false and leaves the array untouched; the text ends at
// the first quote. getJobName follows the same rules.
bool CtrlClient::getJobMaterialType(CtrlClient* c, char type[257]) {
    return exchange(c, "getJobMaterialType") && ctrlClientParsed(c, 1, "OK: Type = '%256[^']", type);
}
bool CtrlClient::getJobNLines(CtrlClient* c, int* count) {
    // The null test comes first, so a missing place costs no exchange.
    return count && exchange(c, "getJobNLines") && ctrlClientParsed(c, 1, "OK: NLines %d", count);
}
bool CtrlClient::getJobName(CtrlClient* c, char name[257]) {
    return exchange(c, "getJobName") && ctrlClientParsed(c, 1, "OK: Job = '%256[^']", name);
}
// The reply gives the elapsed time before the status, so the places are passed in the pattern's
// order, not in that of the parameters.
bool CtrlClient::getJobProgress(CtrlClient* c, int& status, double& elapsed, double& curveLength,
                                double& perimeter, double& totalPerimeter) {
    return exchange(c, "getJobProgress") &&
           ctrlClientParsed(c, 5,
                            "OK: ElapsedTime=%lf Status=%d ExecCurveLen=%lf ExecPerim=%lf TotalPerim=%lf",
                            &elapsed, &status, &curveLength, &perimeter, &totalPerimeter);
}
// All 18 numbers, six for each of the three arrays, are required. They are written straight into
// the caller's arrays, so a reply that breaks off after Min leaves minimum new and the other two
// old.
bool CtrlClient::getLimits(CtrlClient* c, double minimum[6], double maximum[6], double home[6]) {
    double* m = minimum;
    double* x = maximum;
    double* h = home;
    return exchange(c, "getLimits") &&
           ctrlClientParsed(c, 18,
                            "OK: Min(%lf %lf %lf / %lf %lf %lf) Max(%lf %lf %lf / %lf %lf %lf) "
                            "Home(%lf %lf %lf / %lf %lf %lf)",
                            m, m + 1, m + 2, m + 3, m + 4, m + 5, x, x + 1, x + 2, x + 3, x + 4, x + 5, h,
                            h + 1, h + 2, h + 3, h + 4, h + 5);
}
bool CtrlClient::getLoadedTool(CtrlClient* c, int& tool) {
    return exchange(c, "getLoadedTool") && ctrlClientParsed(c, 1, "OK: Tool %d", &tool);
}
bool CtrlClient::getMaximumSpeed(CtrlClient* c, double& speed) {
    return exchange(c, "getMaximumSpeed") && ctrlClientParsed(c, 1, "OK: Max Speed = %lf", &speed);
}
bool CtrlClient::getNRegisteredSharedWorkingAreas(CtrlClient* c, int& count) {
    return exchange(c, "getNRegisteredSharedWorkingAreas") && ctrlClientParsed(c, 1, "OK: %d", &count);
}
std::unique_ptr<RemotePolyline> CtrlClient::getNextSharedWorkingAreaPolyline(CtrlClient* c, int area,
                                                                             bool reset) {
    return exchange(c, "getNextSharedWorkingAreaPolyline %d %d", area, int(reset))
               ? parsePolyline(c->buffer.c_str())
               : nullptr;
}
bool CtrlClient::getPageOffset(CtrlClient* c, double& x, double& y) {
    return exchange(c, "getPageOffset") && ctrlClientParsed(c, 2, "OK: %lf %lf", &x, &y);
}
// The C value is required in the reply even when the caller does not want it; scratch then takes
// it, since the pattern needs a valid place for each value.
bool CtrlClient::getPosition(CtrlClient* c, double& x, double& y, double& z, double* cAxis) {
    double scratch = 0;
    return exchange(c, "getposition") && ctrlClientParsed(c, 4, "OK: Position X=%lf Y=%lf Z=%lf C=%lf", &x,
                                                          &y, &z, cAxis ? cAxis : &scratch);
}
// The axes are stored in the order X, Y, Z, A, B, C, so C is a[5] here.
bool CtrlClient::getPosition6D(CtrlClient* c, double a[6]) {
    return exchange(c, "getposition6d") &&
           ctrlClientParsed(c, 6, "OK: Position X=%lf Y=%lf Z=%lf A=%lf B=%lf C=%lf", a, a + 1, a + 2, a + 3,
                            a + 4, a + 5);
}
bool CtrlClient::getRelativeSpeed(CtrlClient* c, double& speed) {
    return exchange(c, "getRelativeSpeed") && ctrlClientParsed(c, 1, "OK: Relative Speed = %lf", &speed);
}
bool CtrlClient::getSelectedTool(CtrlClient* c, int& tool) {
    return exchange(c, "getSelectedTool") && ctrlClientParsed(c, 1, "OK: Tool %d", &tool);
}
// Areas are flat in the protocol: only x and y of the three points are written, and their z keeps
// whatever the caller had.
bool CtrlClient::getSharedWorkingArea(CtrlClient* c, int area, point3d& point, point3d& lower, point3d& upper,
                                      int& tool) {
    return exchange(c, "getSharedWorkingArea %d", area) &&
           ctrlClientParsed(c, 7, "OK: %lf %lf from %lf %lf to %lf %lf tool %d", &point.x, &point.y, &lower.x,
                            &lower.y, &upper.x, &upper.y, &tool);
}

// Both pointers are tested before use, because c->error is written here ahead of the checks inside
// the exchange.
bool CtrlClient::getStatus(CtrlClient* c, RemoteStatus* s) {
    if (!s || !c) {
        return false;
    }
    // These defaults are what the caller sees when the exchange fails or the reply stops early.
    // The other fields are not reset and may still hold an earlier status after a false result.
    s->job_status = s->alarm = s->last_done = -1;
    s->spindle_enabled = s->job_changed = s->edit_mode = 0;
    c->error = false;
    // The pattern skips the text up to the first "(" and then the bracket itself. Of its 15 stored
    // values only 14 are wanted, so a reply that ends with edit_mode still succeeds and
    // spindle_enabled stays 0. The spelling "homming" must match the reply; correcting it here
    // alone would stop the parse after running.
    return exchange(c, "getStatus") &&
           ctrlClientParsed(c, 14,
                            "%*[^(]%*crunning=%d homming=%d must_home=%d emergency=%d enabled=%*d paused=%d "
                            "sel_tool=%d tool_enabled=%d head_down=%d simulation=%d job_status=%d alarm=%d "
                            "last_done=%d job_changed=%d edit_mode=%d spindle_enabled=%d)",
                            &s->running, &s->homing, &s->must_home, &s->emergency, &s->paused, &s->sel_tool,
                            &s->tool_enabled, &s->head_down, &s->simulation, &s->job_status, &s->alarm,
                            &s->last_done, &s->job_changed, &s->edit_mode, &s->spindle_enabled);
}

bool CtrlClient::getToolIntensity(CtrlClient* c, double& intensity, double& aux) {
    return exchange(c, "getToolIntensity") &&
           ctrlClientParsed(c, 2, "OK: Intensity=%lf Aux=%lf", &intensity, &aux);
}
bool CtrlClient::getToolOrientation(CtrlClient* c, double& angle) {
    return exchange(c, "gettoolorientation") && ctrlClientParsed(c, 1, "OK: Orientation = %lf", &angle);
}
bool CtrlClient::headStatus(CtrlClient* c, bool& down) {
    if (!exchange(c, "headstatus")) {
        return false;
    }
    // Any reply that is not an error and lacks "Down", in that exact case, counts as the head
    // being up.
    down = c->buffer.find("Down") != std::string::npos;
    return true;
}
bool CtrlClient::isExecutingJob(CtrlClient* c, int& job) {
    // Stays -1 when the exchange fails or the reply names no running job, and both return false.
    job = -1;
    return exchange(c, "isExecutingJob") && ctrlClientParsed(c, 1, "OK: Running Job %d", &job);
}

bool CtrlClient::isHoming(CtrlClient* c, int& homing) {
    if (!exchange(c, "isHoming")) {
        return false;
    }
    // The heads are prefixes, so longer replies match as well. They differ in the first letter
    // after "OK: ", which makes their order irrelevant. The values are the ones callers get: 0 for
    // Done, 1 for HomingNo and 2 for MustHome.
    const struct {
        const char* head;
        int value;
    } kAnswers[] = {{"OK: HomingNo", 1}, {"OK: MustHome", 2}, {"OK: Done", 0}};
    for (const auto& answer : kAnswers) {
        if (ctrlClientBeginsWith(c, answer.head)) {
            homing = answer.value;
            return true;
        }
    }
    // An answer outside the table is a failure and leaves homing unchanged.
    return false;
}

bool CtrlClient::locateSensor(CtrlClient* c, point3d target, double speed, int input1, int input2,
                              point3d& found) {
    // A negative input2 means the first input again, except -2, which is passed on as it is: with
    // input1 7, an input2 of -1 sends "7 7" and -2 sends "7 -2".
    if (input2 < 0 && input2 != -2) {
        input2 = input1;
    }
    return exchange(c, "locateSensor %lf,%lf,%lf %lf %d %d", target.x, target.y, target.z, speed, input1,
                    input2) &&
           ctrlClientParsed(c, 3, "OK: Location X=%lf Y=%lf Z=%lf", &found.x, &found.y, &found.z);
}
bool CtrlClient::locateSensorAlongAxis(CtrlClient* c, char axis, double position, double speed, int input1,
                                       int input2, bool fineTune, double& found) {
    // Unlike locateSensor, -2 has no special role here: every negative input2 is replaced by
    // input1.
    return exchange(c, "locateSensorAlongAxis %c %lf %lf %d %d %d", axis, position, speed, input1,
                    input2 < 0 ? input1 : input2, int(fineTune)) &&
           ctrlClientParsed(c, 1, "OK: AxisLocation=%lf", &found);
}
bool CtrlClient::markPolylineDone(CtrlClient* c, int id) {
    return exchange(c, "markPolylineDone %d", id) && ctrlClientBeginsWith(c, "OK");
}
bool CtrlClient::moveCoordsysOrigin(CtrlClient* c, int system, point3d o) {
    return exchange(c, "moveCoordsysOrigin %d, %lf,%lf,%lf", system, o.x, o.y, o.z) &&
           ctrlClientBeginsWith(c, "OK: CS");
}

// True means the question was answered, not that an alarm is active: alarm is -1 when there is
// none. text is meaningful only when alarm is not -1, since otherwise it may not have been written
// at all.
bool CtrlClient::readAlarms(CtrlClient* c, int poll, int& alarm, char text[81]) {
    alarm = -1;
    if (!exchange(c, "readAlarms %d", poll)) {
        return false;
    }
    if (!ctrlClientParsed(c, 2, "OK: Alarm %d active: %80s", &alarm, text)) {
        // The number is stored before the text is read, so a reply with a number but no text would
        // otherwise leave a half-read alarm behind.
        alarm = -1;
    }
    return true;
}

bool CtrlClient::readAnalogInput(CtrlClient* c, int input, double& value) {
    return exchange(c, "readAnalogInput %d", input) && ctrlClientParsed(c, 1, "OK: Input %*d = %lf", &value);
}
bool CtrlClient::readAnalogInputs(CtrlClient* c, int count, const int* inputs, double* values) {
    return ctrlClientReadList(c, "readanaloginputs", count, inputs, "Inputs = [", "%lf%n", values);
}
bool CtrlClient::readDigitalInput(CtrlClient* c, int input, int& value) {
    return exchange(c, "readDigitalInput %d", input) && ctrlClientParsed(c, 1, "OK: Input %*d = %d", &value);
}
bool CtrlClient::readDigitalInputs(CtrlClient* c, int count, const int* inputs, int* values) {
    return ctrlClientReadList(c, "readdigitalinputs", count, inputs, "Inputs = [", "%d%n", values);
}
bool CtrlClient::readKeyboard(CtrlClient* c, int& key) {
    return exchange(c, "readKeyboard") && ctrlClientParsed(c, 1, "OK: Key = %d", &key);
}
bool CtrlClient::readLogicVar(CtrlClient* c, int variable, int& value) {
    return exchange(c, "readLogicVar %d", variable) && ctrlClientParsed(c, 1, "OK: Var %*d = %d", &value);
}
bool CtrlClient::readLogicVars(CtrlClient* c, int count, const int* variables, int* values) {
    return ctrlClientReadList(c, "readLogicVars", count, variables, "Vars = [", "%d%n", values);
}
bool CtrlClient::readNumericVar(CtrlClient* c, int variable, int& value) {
    return exchange(c, "readNumericVar %d", variable) && ctrlClientParsed(c, 1, "OK: Var %*d = %d", &value);
}
bool CtrlClient::readNumericVars(CtrlClient* c, int count, const int* variables, int* values) {
    return ctrlClientReadList(c, "readNumericVars", count, variables, "Vars = [", "%d%n", values);
}
bool CtrlClient::readSpindleCurrent(CtrlClient* c, double& current) {
    return exchange(c, "readSpindleCurrent") && ctrlClientParsed(c, 1, "OK: Current = %lf", &current);
}
bool CtrlClient::requestJobShare(CtrlClient* c, int area, int percent, double& startX, double& startY,
                                 double& endX, double& endY) {
    return exchange(c, "requestJobShare %d %d", area, percent) &&
           ctrlClientParsed(c, 4, "OK: %lf %lf to %lf %lf", &startX, &startY, &endX, &endY);
}
// lower and upper work both ways: the area wanted goes out in them and the area in the reply
// overwrites it, x and y only. An error reply leaves the wanted values in place, so only a true
// result says they hold the server's answer. The tool is sent last, after the corners.
bool CtrlClient::requestSharedWorkingArea(CtrlClient* c, int area, int tool, double pointX, double pointY,
                                          point3d& lower, point3d& upper) {
    return exchange(c, "requestSharedWorkingArea %d %lf %lf %lf %f %lf %lf %d", area, pointX, pointY, lower.x,
                    lower.y, upper.x, upper.y, tool) &&
           ctrlClientParsed(c, 4, "OK: %lf %lf to %lf %lf", &lower.x, &lower.y, &upper.x, &upper.y);
}
bool CtrlClient::setCoordsysOrigin(CtrlClient* c, int system, point3d o) {
    return exchange(c, "setCoordsysOrigin %d, %lf,%lf,%lf", system, o.x, o.y, o.z) &&
           ctrlClientBeginsWith(c, "OK: CS");
}
// Fifteen numbers go out in a fixed order: origin, offset, then the x, y and z vectors. Success
// also needs a reply that begins with "OK: WP".
bool CtrlClient::setWorkpieceWP(CtrlClient* c, point3d o, point3d f, point3d x, point3d y, point3d z) {
    return exchange(c, "setWorkpieceWP %lf,%lf,%lf, %lf,%lf,%lf, %lf,%lg,%lf, %lf,%lf,%lf, %lg,%lf,%lf", o.x,
                    o.y, o.z, f.x, f.y, f.z, x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z) &&
           ctrlClientBeginsWith(c, "OK: WP");
}
bool CtrlClient::waitingSharedWorkingAreas(CtrlClient* c, int& waiting) {
    waiting = 0;
    return exchange(c, "waitingSharedWorkingAreas") && ctrlClientParsed(c, 1, "OK: %d waiting", &waiting);
}

// A head such as "OK: Polyline 12/3 T2 S50 N2 " gives id 12, part 3, tool 2, speed 50 and a count
// of 2, and used then points at the first X. The caller owns the result; each early return frees
// the record.
std::unique_ptr<RemotePolyline> CtrlClient::parsePolyline(const char* reply) {
    auto line = std::make_unique<RemotePolyline>();
    int count = 0;
    int used = 0;
    if (sscanf(reply, "OK: Polyline %d/%d T%d S%f N%d %n", &line->id, &line->part_id, &line->tool,
               &line->speed, &count, &used) < 5 ||
        used == 0) {
        return nullptr;
    }
    // Every point takes more than one character, so a count above the characters left is false and
    // nothing is allocated for it; a few points short leave zero points at the end.
    const char* at = reply + used;
    // The sign is tested before the cast, since size_t(-1) would be a huge number.
    if (count < 0 || count > kMaxPoints || size_t(count) > strlen(at)) {
        return nullptr;
    }
    line->points.resize(size_t(count));
    for (point3d& point : line->points) {
        int length = 0;
        // The blank before %n swallows the gap, so the next point starts at its X. A point that
        // does not match leaves at where it is, so all later ones fail on the same text: with N3
        // and two points followed by "D1", the third becomes zero and D1 is still there to be
        // read.
        if (sscanf(at, " X%lf Y%lf Z%lf %n", &point.x, &point.y, &point.z, &length) == 3 && length > 0) {
            at += length;
        } else {
            // Clears a point that was only partly read, such as one with X and Y but no Z.
            point = {};
        }
    }
    // The result is not tested because this part may be absent; done then keeps the value the new
    // record started with.
    sscanf(at, " D%d", &line->done);
    return line;
}
