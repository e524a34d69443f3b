#include "commands/parking_route.h"

#include "app/job_end_park.h"
#include "config/qorcontrol_prefs.h"

#include <cstring>

namespace {

// The position of the axis letter in the homing sequence, or -1.
int parkAxisRank(const char* homingSeq, char axis) {
    const char* found = std::strchr(homingSeq, axis);
    return found ? int(found - homingSeq) : -1;
}

// X and Y one at a time in the homing sequence's order; an axis it does not name waits for the
// common move that follows.
void addSequencedXY(std::vector<ParkMove>& route, PathPoint& at, const PathPoint& target,
                    const char* homingSeq) {
    const int x = parkAxisRank(homingSeq, 'X');
    const int y = parkAxisRank(homingSeq, 'Y');
    if (x >= 0 && (y < 0 || x < y)) {
        at.x = target.x;
        route.push_back({at, true});
    }
    if (y >= 0) {
        at.y = target.y;
        route.push_back({at, true});
    }
}

}  // namespace

PathPoint parkTarget(const QorControlPrefs& prefs) {
    return prefs.auto_park ? fixedParkPoint(prefs) : homePoint(prefs);
}

std::vector<ParkMove> parkRoute(const PathPoint& current, const PathPoint& target, double safeZ,
                                const char* homingSeq) {
    std::vector<ParkMove> route;
    PathPoint at = current;
    if (at.z != safeZ) {
        at.z = safeZ;
        route.push_back({at, false});
    }
    if (std::strchr(homingSeq, 'B') && at.b != target.b) {
        at.b = target.b;
        route.push_back({at, true});
    }
    if (at.a != target.a || at.b != target.b || at.c != target.c) {
        at.a = target.a;
        at.b = target.b;
        at.c = target.c;
        route.push_back({at, true});
    }
    addSequencedXY(route, at, target, homingSeq);
    at.x = target.x;
    at.y = target.y;
    route.push_back({at, true});
    route.push_back({target, true});
    return route;
}
