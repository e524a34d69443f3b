// Editing and queries of a loaded job: its box, look-ups, restart at a picked line, work origins
// and the machine-limit check.
#include "jobs/job.h"

#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "program/cnc_program.h"

#include <algorithm>
#include <cmath>

namespace {

// Sum of the distances along the axes, enough to tell whether two corners coincide.
double cornerGap(const point3d& a, const point3d& b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
}

void widen(point3d& minimum, point3d& maximum, const point3d& p) {
    minimum = {std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z)};
    maximum = {std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z)};
}

// The limits themselves count as inside.
bool within(const point3d& minimum, const point3d& maximum, const point3d& low, const point3d& high) {
    return minimum.x >= low.x && minimum.y >= low.y && minimum.z >= low.z && maximum.x <= high.x &&
           maximum.y <= high.y && maximum.z <= high.z;
}

point3d operator+(const point3d& a, const point3d& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

}  // namespace

// For a drawing the box is kept in box_min and box_max and worked out only while these coincide,
// so code that moves points must have the stored box reset.
void Job::boundingBox(point3d& minimum, point3d& maximum) {
    if (cnc_program) {
        minimum = cnc_program->path_min;
        maximum = cnc_program->path_max;
        return;
    }
    if (cornerGap(box_min, box_max) < 1e-6) {
        // The box starts inside out so that the first point within the limits sets both corners:
        // with x limits 0 and 1000, a point at 300 makes minimum and maximum 300.
        box_min = currentPrefs() ? currentPrefs()->limit_max : point3d{};
        box_max = currentPrefs() ? currentPrefs()->limit_min : point3d{};
        for (unsigned i = 0; i < polylines.count; ++i) {
            const Polyline& line = *polylines[i];
            for (int k = 0; k < line.n_points; ++k) {
                widen(box_min, box_max, line.points[k]);
            }
        }
    }
    minimum = box_min;
    maximum = box_max;
}

Polyline* Job::findPolyline(int id) const {
    for (unsigned i = 0; i < polylines.count; ++i) {
        if (polylines[i]->id == id) {
            return polylines[i];
        }
    }
    return nullptr;
}

bool Job::isPolylineDone(int id) const {
    // findPolyline takes no lock itself, so the lock here has to cover both the look-up and the
    // reading of done, or a run replacing the list could come between them. An unknown id counts
    // as not done.
    std::lock_guard<std::mutex> lock(cut_list_mutex);
    const Polyline* line = findPolyline(id);
    return line && line->done;
}

const char* Job::materialTypeName() const {
    return cnc_program ? cnc_program->material_name : material_type_name;
}

int Job::measurePointCount() const {
    return cnc_program ? int(cnc_program->measure_points.size()) : n_measure_points;
}

int Job::sessionId() const {
    return cnc_program ? cnc_program->session_id : session_id;
}

Polyline* Job::polylineNear(const point3d& p) const {
    Polyline* nearest = nullptr;
    // Only lines closer than 10 to the point can be picked; at equal distance the earlier one
    // wins.
    double best = 10;
    for (unsigned i = 0; i < polylines.count; ++i) {
        const double d = polylines[i]->distanceTo(p);
        if (d < best) {
            best = d;
            nearest = polylines[i];
        }
    }
    return nearest;
}

// Without a line near p the job is left as it was.
void Job::startFromPolylineAt(const point3d& p) {
    Polyline* picked = polylineNear(p);
    if (!picked) {
        return;
    }
    rewind();
    unsigned i = 0;
    // There is no check against the count: the loop relies on picked still being in the list.
    // Picking the line at index 3 marks 0 to 2 done and sets the cursor to 3.
    for (; polylines[i] != picked; ++i) {
        polylines[i]->done = true;
    }
    polylines.setCursor(i);
    resume_length = picked->lengthToNearestSegment(p);
}

// Shifts each line by the change of its own origin: one that moved in x from 100 to 120 moves its
// lines by 20. The shift is relative, so a second call with the same previous origins would move
// them again.
void Job::applyWorkOrigins(const point3d previous[7]) {
    markChanged();
    polylines.walk([&](Polyline* line) {
        const int offset = std::clamp(line->work_offset, 0, 6);
        const point3d now = currentPrefs() ? currentPrefs()->cnc_coordsys[offset] : previous[offset];
        line->translate({now.x - previous[offset].x, now.y - previous[offset].y, now.z - previous[offset].z});
    });
    // A program is read again from its file instead of being shifted, which needs the file to
    // exist still.
    if (cnc_program && cnc_program->fileExists()) {
        cnc_program->reload(nullptr);
    }
    changed = true;
}

// Answers 0 when everything fits, 100 for a program that does not, and otherwise the tool of the
// first line found outside.
int Job::checkMachineLimits(const QorControl& controller) {
    const point3d low = currentPrefs() ? currentPrefs()->limit_min : point3d{};
    const point3d high = currentPrefs() ? currentPrefs()->limit_max : point3d{};
    if (cnc_program) {
        return within(cnc_program->tool_min, cnc_program->tool_max, low, high) ? 0 : 100;
    }
    const unsigned start = polylines.cursorIndex();
    for (unsigned i = 0; i < polylines.count; ++i) {
        // The check begins at the cursor and wraps round: with 5 lines and the cursor at 3 the
        // order is 3, 4, 0, 1, 2.
        Polyline* line = polylines[(start + i) % polylines.count];
        if (!line->n_points) {
            continue;  // nothing of it reaches the table
        }
        point3d minimum, maximum;
        line->boundingBox(minimum, maximum);
        // Lines of tools 1 to 5 are checked where their head's offset puts them, others as drawn.
        const point3d offset =
            line->tool >= 1 && line->tool <= 5 ? controller.tools[line->tool].offset : point3d{};
        if (!within(minimum + offset, maximum + offset, low, high)) {
            return line->tool;
        }
    }
    return 0;
}
