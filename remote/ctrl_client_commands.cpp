// The client's commands that parse nothing from their reply.
#include "remote/ctrl_client.h"
#include "remote/ctrl_client_exchange.h"

using ctrlclient::exchange;
using ctrlclient::joined;
using ctrlclient::joinedPairs;
using ctrlclient::listFits;

namespace {

// The server takes a speed of 0 or less as none; full speed is what is meant.
double ctrlClientSpeed(double speed) {
    // Every value above 0 passes unchanged, so 0.5 stays 0.5, while 0 and -3 both become 1000000
    // and go on the line as 1000000.000.
    return speed <= 0 ? 1000000 : speed;
}

}  // namespace

// Outputs {3, 5} with values {1, 0} give "3 1 5 0 ", the last blank included. A count of 0 gives
// an empty text. Nothing here bounds the count, so callers test it with listFits first and both
// arrays must hold count entries.
std::string ctrlclient::joinedPairs(int count, const int* first, const int* second) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += std::to_string(first[i]) + ' ' + std::to_string(second[i]) + ' ';
    }
    return text;
}

// The end point goes before the centre, each as one comma-joined word, and coordinates are rounded
// to three decimals: 1.23456 is sent as 1.235.
bool CtrlClient::arcTo(CtrlClient* c, point3d end, point3d centre, int direction, double speed) {
    return exchange(c, "arcto %.3lf,%.3lf,%.3lf %.3lf,%.3lf,%.3lf %d %.3lf", end.x, end.y, end.z, centre.x,
                    centre.y, centre.z, direction, ctrlClientSpeed(speed));
}

bool CtrlClient::continueJob(CtrlClient* c) {
    return exchange(c, "continuejob");
}
// The reply comes only once the delay is over, so a reply_ms limit other than 0 has to be longer
// than the delay asked for.
bool CtrlClient::delay(CtrlClient* c, double seconds) {
    return exchange(c, "delay %.3lf", seconds);
}
bool CtrlClient::digitalOutput(CtrlClient* c, int output, int value) {
    return exchange(c, "digitaloutput %d %d", output, value);
}

// The count is tested before either array is read: a negative one or one above 32 returns false
// with nothing sent, and c->error then says nothing about the refusal. A count of 0 is allowed and
// still makes an exchange. The joined text is a temporary that lives until the whole return
// expression is done, so the pointer stays valid during the exchange.
bool CtrlClient::digitalOutputs(CtrlClient* c, int count, const int* outputs, const int* values) {
    return listFits(count, kMaxListEntries) &&
           exchange(c, "digitaloutputs %d %s", count, joinedPairs(count, outputs, values).c_str());
}

bool CtrlClient::disable(CtrlClient* c) {
    return exchange(c, "disable");
}
bool CtrlClient::disableTool(CtrlClient* c) {
    return exchange(c, "disabletool");
}
// A job of 0 or less asks for NEXTJOB instead of a number, so no caller can request job 0 by
// number.
bool CtrlClient::downloadServerJob(CtrlClient* c, int job) {
    return job <= 0 ? exchange(c, "downloadServerJob NEXTJOB") : exchange(c, "downloadServerJob %d", job);
}
bool CtrlClient::emergencyStop(CtrlClient* c) {
    return exchange(c, "emergencyStop");
}
bool CtrlClient::enable(CtrlClient* c) {
    return exchange(c, "enable");
}
bool CtrlClient::enableTool(CtrlClient* c) {
    return exchange(c, "enabletool");
}
bool CtrlClient::headDown(CtrlClient* c) {
    return exchange(c, "headdown");
}
bool CtrlClient::headUp(CtrlClient* c) {
    return exchange(c, "headup");
}
bool CtrlClient::loadTool(CtrlClient* c, int tool) {
    return exchange(c, "loadTool %d", tool);
}
bool CtrlClient::lock(CtrlClient* c) {
    return exchange(c, "lock");
}
bool CtrlClient::moveHome(CtrlClient* c) {
    return exchange(c, "movehome");
}

bool CtrlClient::moveTo(CtrlClient* c, double x, double y, double z, double speed) {
    return exchange(c, "moveto %.3lf %.3lf %.3lf %.3lf", x, y, z, ctrlClientSpeed(speed));
}

// The axes go out in array order, followed by the speed. Without dontWait the last word is empty
// and the line merely ends in a blank.
bool CtrlClient::moveTo6D(CtrlClient* c, const double axes[6], double speed, bool dontWait) {
    return exchange(c, "moveto6d %.3lf %.3lf %.3lf %.3lf %.3lf %.3lf %.3lf %s", axes[0], axes[1], axes[2],
                    axes[3], axes[4], axes[5], ctrlClientSpeed(speed), dontWait ? "DontWait" : "");
}

// The name becomes a single word of the command line, so "my part.nc" is refused for its blank and
// false comes back with nothing sent.
bool CtrlClient::openJobFile(CtrlClient* c, const char* fileName) {
    return isPlainWord(fileName) && exchange(c, "openJobFile %s", fileName);
}

bool CtrlClient::pauseJob(CtrlClient* c) {
    return exchange(c, "pausejob");
}

// One point (1, 2, 3) at speed 50 becomes "polyline 1 1.000 2.000 3.000  50.000"; the two blanks
// before the speed are the one joined leaves and the one in the format.
bool CtrlClient::polyline(CtrlClient* c, int count, const point3d* points, double speed) {
    if (!listFits(count, kMaxPoints)) {
        return false;
    }
    std::string text;
    for (int i = 0; i < count; ++i) {
        // joined walks a plain array, so the fields are copied into one in the order the line
        // needs.
        const double xyz[3] = {points[i].x, points[i].y, points[i].z};
        text += joined("%.3lf", 3, xyz);
    }
    return exchange(c, "polyline %d %s %.3lf", count, text.c_str(), speed);
}

// At kMaxPoints the 2 MiB of kBufferSize leave 128 characters a point, or about 21 for each of the
// six numbers with its blank. Raising either the point limit or the precision eats into that.
bool CtrlClient::polyline6D(CtrlClient* c, int count, const double (*points)[6], double speed) {
    if (!listFits(count, kMaxPoints)) {
        return false;
    }
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += joined("%.3lf", 6, points[i]);
    }
    return exchange(c, "polyline6D %d %s %.3lf", count, text.c_str(), speed);
}

bool CtrlClient::reEnableDrives(CtrlClient* c) {
    return exchange(c, "reEnableDrives");
}
bool CtrlClient::reset(CtrlClient* c) {
    return exchange(c, "reset");
}

// Commas separate the fields but blanks separate the values: {0.5, 1} ends the line with "2,
// 0.500000 1.000000 ".
bool CtrlClient::scanLine(CtrlClient* c, point3d start, point3d end, double speed, int count,
                          const double* values) {
    return listFits(count, kMaxPoints) &&
           exchange(c, "scanline %lf,%lf,%lf, %lf,%lf,%lf, %lf, %d, %s", start.x, start.y, start.z, end.x,
                    end.y, end.z, speed, count, joined("%lf", count, values).c_str());
}

bool CtrlClient::selectTool(CtrlClient* c, int tool) {
    return exchange(c, "selecttool %d", tool);
}
bool CtrlClient::setLogicVar(CtrlClient* c, int variable, int value) {
    return exchange(c, "setLogicVar %d,%d", variable, value);
}
bool CtrlClient::setLogicVars(CtrlClient* c, int count, const int* variables, const int* values) {
    return listFits(count, kMaxListEntries) &&
           exchange(c, "setLogicVars %d %s", count, joinedPairs(count, variables, values).c_str());
}
bool CtrlClient::setNumericVar(CtrlClient* c, int variable, int value) {
    return exchange(c, "setNumericVar %d,%d", variable, value);
}
bool CtrlClient::setNumericVars(CtrlClient* c, int count, const int* variables, const int* values) {
    return listFits(count, kMaxListEntries) &&
           exchange(c, "setNumericVars %d %s", count, joinedPairs(count, variables, values).c_str());
}
bool CtrlClient::setRelativeSpeed(CtrlClient* c, double factor) {
    return exchange(c, "setrelativespeed %.5lf", factor);
}

bool CtrlClient::setSharedWorkingAreaBorder(CtrlClient* c, int area, int count, const point3d* points) {
    if (!listFits(count, kMaxPoints)) {
        return false;
    }
    std::string text;
    for (int i = 0; i < count; ++i) {
        const double xy[2] = {points[i].x, points[i].y};
        text += joined("%.1lf", 2, xy);
    }
    return exchange(c, "setSharedWorkingAreaBorder %d %d %s", area, count, text.c_str());
}

// Leaving aux out differs from passing 0: the first sends one number, the second sends "0" as
// another word. %lg keeps six significant digits, so 0.1234567 goes out as 0.123457.
bool CtrlClient::setToolIntensity(CtrlClient* c, double intensity, std::optional<double> aux) {
    return aux ? exchange(c, "setToolIntensity %lg %lg", intensity, *aux)
               : exchange(c, "setToolIntensity %lg", intensity);
}

bool CtrlClient::setToolOrientation(CtrlClient* c, double angle) {
    return exchange(c, "settoolorientation %lf", angle);
}
bool CtrlClient::startJob(CtrlClient* c) {
    return exchange(c, "startjob");
}
bool CtrlClient::stopJob(CtrlClient* c, bool soft) {
    return exchange(c, "stopJob%s", soft ? " soft" : "");
}
bool CtrlClient::unlock(CtrlClient* c) {
    return exchange(c, "unlock");
}
bool CtrlClient::waitDigitalInput(CtrlClient* c, int input, int value, double seconds) {
    return exchange(c, "waitdigitalinput %d %d %f", input, value, seconds);
}
bool CtrlClient::waitKey(CtrlClient* c, int key, double seconds) {
    return exchange(c, "waitkey %d %.3lf", key, seconds);
}
