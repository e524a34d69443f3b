// The master's two shared working areas: granting a head its rectangle, and what other threads may
// read of the records. Every access holds shared_areas_mutex_ and never calls out while it does, so
// a thread that holds a job's cut list may read the areas without a lock-order cycle.
#include "remote/ctrl_server.h"
#include "remote/work_area_marks.h"

#include "config/qorcontrol_prefs.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

void areaNormalise(double& low, double& high) {
    if (low > high) {
        std::swap(low, high);
    }
}

bool areaOverlaps(const point3d& aMin, const point3d& aMax, const point3d& bMin, const point3d& bMax) {
    return !(bMin.x >= aMax.x || bMax.x <= aMin.x || bMin.y >= aMax.y || bMax.y <= aMin.y);
}

bool areaStrictlyInside(double value, double low, double high) {
    return value > low && value < high;
}

// Moves one end of [low, high] onto the other area's near edge, on the side of the asked point:
// the other area must begin beyond the point (or end before it) inside the range, not on its ends.
bool areaCutAxis(double point, double otherLow, double otherHigh, double& low, double& high) {
    if (point <= otherLow && areaStrictlyInside(otherLow, low, high)) {
        high = otherLow;
    } else if (point >= otherHigh && areaStrictlyInside(otherHigh, low, high)) {
        low = otherHigh;
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool fitSharedWorkingArea(const point3d& point, const SharedWorkingArea* other, const point3d& limitMin,
                          const point3d& limitMax, point3d& minimum, point3d& maximum) {
    areaNormalise(minimum.x, maximum.x);
    areaNormalise(minimum.y, maximum.y);
    minimum.x = std::min(minimum.x, point.x);
    maximum.x = std::max(maximum.x, point.x);
    minimum.y = std::min(minimum.y, point.y);
    maximum.y = std::max(maximum.y, point.y);
    minimum.x = std::max(minimum.x, limitMin.x);
    minimum.y = std::max(minimum.y, limitMin.y);
    maximum.x = std::min(maximum.x, limitMax.x);
    maximum.y = std::min(maximum.y, limitMax.y);
    if (!other || !other->registered) {
        return true;
    }
    const point3d& oMin = other->area_min;
    const point3d& oMax = other->area_max;
    if (point.x >= oMin.x && point.x <= oMax.x && point.y >= oMin.y && point.y <= oMax.y) {
        return false;
    }
    if (!areaOverlaps(minimum, maximum, oMin, oMax)) {
        return true;
    }
    // A cut in X leaves the two side by side, so a cut in Y is never needed after it; without one
    // (the other area's near edge on an end of the range) the head gets nothing.
    return areaCutAxis(point.x, oMin.x, oMax.x, minimum.x, maximum.x);
}

bool CtrlServer::allocateSharedWorkingArea(int n, int tool, const point3d& point, point3d& minimum,
                                           point3d& maximum) {
    if (n < 0 || n >= kSharedAreas) {
        return false;
    }
    // Both limits of one record: the settings' apply may publish another between two reads.
    const std::shared_ptr<const QorControlPrefs> prefs = currentPrefs();
    const point3d limitMin = prefs->limit_min;
    const point3d limitMax = prefs->limit_max;
    std::lock_guard<std::mutex> lock(shared_areas_mutex_);
    if (!fitSharedWorkingArea(point, &shared_areas_[1 - n], limitMin, limitMax, minimum, maximum)) {
        return false;
    }
    SharedWorkingArea& area = shared_areas_[n];
    area.registered = true;
    area.area_min = {minimum.x, minimum.y, 0};
    area.area_max = {maximum.x, maximum.y, 0};
    area.requested_point = {point.x, point.y, 0};
    area.tool = tool;
    // An empty grant is stored all the same, and refused.
    return maximum.x > minimum.x && maximum.y > minimum.y;
}

int CtrlServer::countSharedWorkingAreas() const {
    std::lock_guard<std::mutex> lock(shared_areas_mutex_);
    int count = 0;
    for (const SharedWorkingArea& area : shared_areas_) {
        count += area.job_share_requested ? 1 : 0;
    }
    return count;
}

bool CtrlServer::readSharedWorkingArea(int n, int& tool, point3d& point, point3d& minimum,
                                       point3d& maximum) const {
    tool = 0;
    point = minimum = maximum = point3d{};
    if (n < 0 || n >= kSharedAreas) {
        return false;
    }
    std::lock_guard<std::mutex> lock(shared_areas_mutex_);
    const SharedWorkingArea& area = shared_areas_[n];
    tool = area.tool;
    point = area.requested_point;
    minimum = area.area_min;
    maximum = area.area_max;
    return area.registered;
}

std::shared_ptr<const Polyline> CtrlServer::sharedWorkingAreaBorder(int n) const {
    if (n < 0 || n >= kSharedAreas) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(shared_areas_mutex_);
    return shared_areas_[n].border;
}

void CtrlServer::defineSharedWorkingAreaBorder(int n, std::shared_ptr<const Polyline> border) {
    {
        std::lock_guard<std::mutex> lock(shared_areas_mutex_);
        shared_areas_[n].border = std::move(border);
    }
    g_work_area_redraw = true;
}
