// Waiting for a working area on a shared table. Round by round the head asks the master for the area
// its lines left to cut need and keeps the lines that lie within the grant; a part with a line
// outside stays uncut by this head, as a part is never divided. While nothing can be cut the head
// stops its spindle, shows why every ten rounds, and makes room: the master leaves the job's X range
// when only the slave's lines are left, and a head backs off when more than one head waits.
#include "jobs/shared_area.h"

#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/status_message.h"
#include "jobs/job.h"
#include "jobs/shared_area_client.h"
#include "program/cnc_program.h"

#include <libintl.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace {

constexpr double kBoxMargin = 0.1;  // mm around the lines the area must hold
constexpr int kRoundsPerStatus = 10;
constexpr double kRoundMs = 1000;
constexpr double kClearingMs = 2000;
constexpr int kHeadOnly = -1;  // the tool of a request that claims the head, not a tool's reach

void showStatus(const char* text) {
    g_status_message.set(dgettext("qorcontrol", text));
}

point3d headPosition(QorControl& controller) {
    PathPoint p;
    controller.getPosition(p);
    return {p.x, p.y, p.z};
}

bool isEmptyArea(const point3d& minimum, const point3d& maximum) {
    return minimum.x >= maximum.x || minimum.y >= maximum.y;
}

bool liesWithin(const point3d& low, const point3d& high, const point3d& minimum, const point3d& maximum) {
    return low.x >= minimum.x && high.x <= maximum.x && low.y >= minimum.y && high.y <= maximum.y;
}

point3d shifted(const point3d& p, double dx, double dy) {
    return {p.x + dx, p.y + dy, p.z};
}

point3d clampedXY(const point3d& p, const point3d& low, const point3d& high) {
    return {std::clamp(p.x, low.x, high.x), std::clamp(p.y, low.y, high.y), p.z};
}

// A line's box where its tool reaches the table: moved by the head offset in X/Y.
void toolBox(const QorControl& controller, const Polyline& line, point3d& low, point3d& high) {
    point3d offset;
    if (line.tool >= 1 && line.tool < QorControl::kTools) {
        offset = controller.tools[line.tool].offset;
    }
    low = shifted(line.box_min, offset.x, offset.y);
    high = shifted(line.box_max, offset.x, offset.y);
}

void widen(point3d& minimum, point3d& maximum, const point3d& low, const point3d& high) {
    minimum = {std::min(minimum.x, low.x), std::min(minimum.y, low.y), std::min(minimum.z, low.z)};
    maximum = {std::max(maximum.x, high.x), std::max(maximum.y, high.y), std::max(maximum.z, high.z)};
}

// The area between the head and target, then the head's place alone: the way of a move, and where
// it ends.
bool claimWay(const point3d& head, const point3d& target) {
    point3d low = head, high = target;
    return g_shared_area_client && g_shared_area_client->requestArea(kHeadOnly, head, low, high);
}

void claimHeadOnly(const point3d& head) {
    point3d low = head, high = head;
    g_shared_area_client->requestArea(kHeadOnly, head, low, high);
}

class AreaWait {
  public:
    AreaWait(Job& job, QorControl& controller) : job_(job), c_(controller) {}

    bool run() {
        job_.claiming_areas = true;
        const bool claimed = claim();
        job_.claiming_areas = false;
        return claimed && settle();
    }

  private:
    bool claim();
    bool requestNeededArea();
    void classify();
    bool waitRound(int round);
    void makeRoom();
    void leaveJobRange();
    bool settle();

    Job& job_;
    QorControl& c_;
    point3d round_start_;  // the head when the round began
    point3d grant_min_, grant_max_;
    bool waited_ = false;
    bool spindle_stopped_ = false;
    int pending_ = 0;  // lines neither done nor disabled
    int candidates_ = 0;
    bool only_shared_ = false;  // every pending line belongs to the other head
};

bool AreaWait::claim() {
    for (int round = 0;; ++round) {
        if (!requestNeededArea()) {
            return false;
        }
        classify();
        if (!pending_) {
            job_.state = kJobDone;
            return true;
        }
        if (!candidates_ && !waitRound(round)) {
            return false;
        }
        if (waited_) {
            makeRoom();
        }
        if (candidates_) {
            return true;
        }
    }
}

bool AreaWait::requestNeededArea() {
    round_start_ = headPosition(c_);
    job_.workAreaNeeded(c_, grant_min_, grant_max_);
    const int tool = waited_ ? kHeadOnly : c_.currentTool;
    if (!g_shared_area_client ||
        !g_shared_area_client->requestArea(tool, round_start_, grant_min_, grant_max_)) {
        showStatus("Failed to obtain requested working area !");
        return false;
    }
    if (isEmptyArea(grant_min_, grant_max_)) {
        showStatus("Job Working-area Fully Ocupied !");
        return false;
    }
    return true;
}

// Marks the lines this head may cut in the grant. A slave asks the master about each line that has
// just come within its area, as the master or the other head may have cut it meanwhile.
void AreaWait::classify() {
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    std::vector<Polyline*> inside;
    std::unordered_set<int> partsOutside;
    pending_ = 0;
    only_shared_ = true;
    for (unsigned i = 0; i < job_.polylines.count; ++i) {
        Polyline& line = *job_.polylines[i];
        if (line.done || line.disabled) {
            line.in_own_area = false;
            continue;
        }
        point3d low, high;
        toolBox(c_, line, low, high);
        const bool within =
            liesWithin(clampedXY(low, prefs.limit_min, prefs.limit_max),
                       clampedXY(high, prefs.limit_min, prefs.limit_max), grant_min_, grant_max_);
        if (job_.slave_job && within && !line.in_own_area &&
            g_shared_area_client->checkPolylineDone(line.id)) {
            line.done = true;
            job_.done_length += line.length();
            line.in_own_area = false;
            continue;
        }
        line.in_own_area = within;
        ++pending_;
        only_shared_ = only_shared_ && line.shared;
        if (within) {
            inside.push_back(&line);
        } else if (line.part_id >= 0) {
            partsOutside.insert(line.part_id);
        }
    }
    candidates_ = 0;
    for (Polyline* line : inside) {
        if (partsOutside.count(line->part_id)) {
            line->in_own_area = false;
        } else {
            ++candidates_;
        }
    }
}

bool AreaWait::waitRound(int round) {
    if (c_.checkStop(true)) {
        return false;
    }
    if (round % kRoundsPerStatus == 0) {
        showStatus(only_shared_ && !job_.slave_job ? "Waiting until Slave finishes !"
                                                   : "Waiting while Working-area Ocupied !");
    }
    if (c_.isSpindleOn()) {
        c_.spindleOff(false);
        spindle_stopped_ = true;
    }
    c_.clock.sleep(kRoundMs);
    waited_ = true;
    return true;
}

void AreaWait::makeRoom() {
    if (!job_.slave_job && only_shared_) {
        leaveJobRange();
    } else if (g_shared_area_client->waitingSharedWorkingAreas() > 1) {
        moveClearOfOtherAreas(c_);
        c_.clock.sleep(kClearingMs);
    }
}

// The master waits for the slave's lines outside the job's X range, on the side of its home.
void AreaWait::leaveJobRange() {
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    const point3d head = headPosition(c_);
    point3d jobMin, jobMax;
    job_.boundingBox(jobMin, jobMax);
    if (head.x < jobMin.x || head.x > jobMax.x) {
        return;
    }
    point3d target = head;
    target.x = isHomeSideLow() ? std::max(jobMin.x - prefs.shared_wa_x_plus_ext, prefs.limit_min.x)
                               : std::min(jobMax.x + prefs.shared_wa_x_minus_ext, prefs.limit_max.x);
    if (claimWay(head, target)) {
        c_.moveTo(target, kFastestFeed);
        claimHeadOnly(target);
    }
}

// A head that waited claims its grant again where the round began, with its own tool.
bool AreaWait::settle() {
    if (waited_) {
        g_status_message.set("");
        point3d low = grant_min_, high = grant_max_;
        if (!g_shared_area_client->requestArea(c_.currentTool, round_start_, low, high)) {
            showStatus("Error confirming working area !");
            return false;
        }
    }
    if (spindle_stopped_ && c_.currentTool >= 1) {
        c_.spindleOn();
    }
    return true;
}

}  // namespace

bool isHomeSideLow() {
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    return prefs.home_pos.x < (prefs.limit_min.x + prefs.limit_max.x) / 2;
}

bool waitForSharedWorkingArea(Job& job, QorControl& controller) {
    return AreaWait(job, controller).run();
}

bool moveClearOfOtherAreas(QorControl& controller) {
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    showStatus("Move away to clear other Working-areas !");
    const point3d head = headPosition(controller);
    point3d target = head;
    target.x = isHomeSideLow() ? std::max(head.x - 2.5 * prefs.shared_wa_x_plus_ext, prefs.limit_min.x)
                               : std::min(head.x + 2.5 * prefs.shared_wa_x_minus_ext, prefs.limit_max.x);
    if (!claimWay(head, target)) {
        return false;
    }
    controller.moveTo({head.x, head.y, prefs.home_pos.z}, kFastestFeed);
    controller.moveTo({target.x, head.y, prefs.home_pos.z}, kFastestFeed);
    controller.moveTo(target, kFastestFeed);
    if (controller.checkStop(true)) {
        return false;
    }
    claimHeadOnly(target);
    return true;
}

void Job::workAreaNeeded(const QorControl& controller, point3d& minimum, point3d& maximum) {
    if (cnc_program) {
        minimum = cnc_program->tool_min;
        maximum = cnc_program->tool_max;
        return;
    }
    minimum = currentPrefs()->limit_max;
    maximum = currentPrefs()->limit_min;
    // The head's own lines first; only when none is left, those given to the other head as well.
    bool taken = false;
    for (const bool withShared : {false, true}) {
        for (unsigned i = 0; i < polylines.count; ++i) {
            const Polyline& line = *polylines[i];
            if (line.done || line.disabled || (line.shared && !withShared)) {
                continue;
            }
            point3d low, high;
            toolBox(controller, line, low, high);
            widen(minimum, maximum, low, high);
            taken = true;
        }
        if (taken) {
            break;
        }
    }
    if (!taken) {
        minimum = maximum = point3d{};
        return;
    }
    minimum = shifted(minimum, -kBoxMargin, -kBoxMargin);
    maximum = shifted(maximum, kBoxMargin, kBoxMargin);
}

bool Job::confirmAreaAtHead(QorControl& controller) {
    if (claiming_areas || !currentPrefs()->shared_wa_enabled || controller.simulation ||
        !g_shared_area_client) {
        return true;
    }
    point3d low, high;
    g_shared_area_client->getAreaCorners(low, high);
    if (isEmptyArea(low, high)) {
        return true;
    }
    return g_shared_area_client->requestArea(controller.currentTool, headPosition(controller), low, high);
}
