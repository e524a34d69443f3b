/*
 * Converts the operator's numbers into checked requests and turns those into moves, computed one
 * at a time from counters. The frame supplies limits, heights and cutting direction to both
 * patterns. Drilling counts columns, rows, passes and steps within a hole; equalizing counts lines
 * and steps inside a small stage machine. Each call to next works out the move for the present
 * counters and then advances them, so a pattern object serves for one walk and cannot be rewound.
 */
#include "commands/table_maint_patterns.h"

#include "config/qorcontrol_prefs.h"
#include "geometry/path_point.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

constexpr double kTableSpeedLimit = 25000;  // mm/s: 1500 m/min
constexpr double kMinDrillSpacing = 1;      // mm

double tableSpeedFromPerMinute(double metresPerMinute) {
    return metresPerMinute * 1000 / 60;
}

bool tableSpeedAccepted(double speed) {
    return speed >= 0 && speed <= kTableSpeedLimit;
}

// Infinity has to be kept out here: with an infinite pass count, the test for the last pass would
// never succeed and the first hole would never end.
bool tableValuesFinite(std::initializer_list<double> values) {
    for (double v : values) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

}  // namespace

TableFrame tableFrame(const QorControlPrefs& prefs) {
    TableFrame frame;
    frame.min = prefs.limit_min;
    frame.max = prefs.limit_max;
    frame.home = prefs.home_pos;
    frame.z0 = prefs.cnc_coordsys[prefs.default_coordsys].z;
    // With Z0 at -100, home Z at 0 and a clearance of 5, the direction is -1 and the safe Z -95; a
    // depth of 20 then cuts at -120.
    frame.direction = frame.z0 >= prefs.home_pos.z ? 1 : -1;
    frame.safeZ = frame.z0 - frame.direction * prefs.auto_z_clearance;
    return frame;
}

bool drillRequestFrom(double spacing, double depth, double margin, double speedPerMinute, double passes,
                      double lengthUnits, DrillRequest& request) {
    if (!tableValuesFinite({spacing, depth, margin, speedPerMinute, passes})) {
        return false;
    }
    request.spacing = spacing * lengthUnits;
    request.depth = depth * lengthUnits;
    request.margin = margin * lengthUnits;
    request.speed = tableSpeedFromPerMinute(speedPerMinute);
    // 2.9 gives 2 passes; 0.5 or a negative number gives 1, which also keeps the division in
    // depthZ away from zero.
    request.passes = std::max(std::trunc(passes), 1.0);
    return tableSpeedAccepted(request.speed) && request.spacing >= kMinDrillSpacing && request.margin >= 0;
}

bool equalizeRequestFrom(double spacing, double depth, double speedPerMinute, double lengthUnits,
                         EqualizeRequest& request) {
    if (!tableValuesFinite({spacing, depth, speedPerMinute})) {
        return false;
    }
    request.spacing = spacing * lengthUnits;
    // The sign is kept, since it selects continuous or line-by-line work later.
    request.depth = depth * lengthUnits;
    request.speed = tableSpeedFromPerMinute(speedPerMinute);
    return tableSpeedAccepted(request.speed) && request.spacing > 0;
}

DrillPattern::DrillPattern(const DrillRequest& request, const TableFrame& frame)
    : request_(request), frame_(frame) {}

double DrillPattern::holeX() const {
    return frame_.min.x + request_.margin + double(column_) * request_.spacing;
}

double DrillPattern::holeY() const {
    return frame_.min.y + request_.margin + double(row_) * request_.spacing;
}

// The margin counts at the far edges too. From 0 to 200 with margin 20 and spacing 50, holes fall
// at 20, 70, 120 and 170; 220 lies beyond 180.
bool DrillPattern::holeInside() const {
    return holeX() <= frame_.max.x - request_.margin && holeY() <= frame_.max.y - request_.margin;
}

// Pass 0 is the surface itself. A depth of 50 in 2 passes gives offsets of 0, 25 and 50.
double DrillPattern::depthZ(double pass) const {
    return frame_.z0 + frame_.direction * request_.depth * pass / request_.passes;
}

void DrillPattern::nextHole() {
    step_ = 0;
    pass_ = 0;
    ++row_;
    // Only Y is tested here; a column beyond the X limit is found by holeInside on the next call.
    if (holeY() > frame_.max.y - request_.margin) {
        row_ = 0;
        ++column_;
    }
}

bool DrillPattern::next(TableMove& move) {
    if (done_) {
        return false;
    }
    // Reached after the last column, or at once when no hole fits; then the move home is the only
    // one.
    if (!holeInside()) {
        move = {frame_.home, kFastestFeed};
        done_ = true;
        return true;
    }
    // X and Y stay the same for the whole hole, so the steps below change only Z, and the default
    // step keeps the safe Z set here.
    move.point = {holeX(), holeY(), frame_.safeZ};
    move.speed = kFastestFeed;
    switch (step_) {
        case 0:
            step_ = 1;
            break;
        case 1:
            move.point.z = depthZ(pass_);
            step_ = 2;
            break;
        case 2:
            move.point.z = depthZ(pass_ + 1);
            move.speed = request_.speed;
            step_ = 3;
            break;
        default:
            pass_ += 1;
            step_ = 1;
            // The move already holds this hole's position, so advancing the counters now affects
            // only the next call. nextHole also sets the step back to 0, overriding the 1 above.
            if (!(pass_ < request_.passes)) {
                nextHole();
            }
            break;
    }
    return true;
}

EqualizePattern::EqualizePattern(const EqualizeRequest& request, const TableFrame& frame, const point3d& from)
    : request_(request),
      frame_(frame),
      cutZ_(frame.z0 + frame.direction * std::fabs(request.depth)),
      last_(from) {}

double EqualizePattern::lineX() const {
    return frame_.min.x + double(line_) * request_.spacing;
}

bool EqualizePattern::lineInside() const {
    return lineX() <= frame_.max.x;
}

TableMove EqualizePattern::lineMove() const {
    const double x = lineX();
    const double lowY = frame_.min.y;
    const double highY = frame_.max.y;
    if (continuous()) {
        // Alternately down and up in Y, stepping over at the cut Z.
        const bool down = line_ % 2 == 0;
        const double y = (step_ == 0) == down ? highY : lowY;
        return {{x, y, cutZ_}, request_.speed};
    }
    switch (step_) {
        case 0:
            return {{x, lowY, frame_.safeZ}, kFastestFeed};
        case 1:
            return {{x, lowY, cutZ_}, request_.speed};
        case 2:
            return {{x, highY, cutZ_}, request_.speed};
        default:
            return {{x, highY, frame_.safeZ}, kFastestFeed};
    }
}

bool EqualizePattern::emit(const TableMove& move, TableMove& out) {
    out = move;
    last_ = move.point;
    return true;
}

bool EqualizePattern::next(TableMove& move) {
    switch (stage_) {
        case Stage::Approach:
            stage_ = lineInside() ? Stage::Lines : Stage::Lift;
            if (continuous() && lineInside()) {
                // Above the first cutting point, so the first move at the cut Z goes straight
                // down.
                return emit({{frame_.min.x, frame_.max.y, frame_.safeZ}, kFastestFeed}, move);
            }
            // Calls itself once at most, because the stage has already moved on to Lines or Lift.
            return next(move);
        case Stage::Lines: {
            // Taken before the counters change, as lineMove reads both line_ and step_.
            const TableMove line = lineMove();
            if (++step_ == lineSteps()) {
                step_ = 0;
                ++line_;
                if (!lineInside()) {
                    stage_ = Stage::Lift;
                }
            }
            return emit(line, move);
        }
        case Stage::Lift:
            stage_ = Stage::Home;
            // Needed after continuous work, which ends at the cut Z; after line-by-line work the
            // tool is already at this point.
            return emit({{last_.x, last_.y, frame_.safeZ}, kFastestFeed}, move);
        case Stage::Home:
            stage_ = Stage::Done;
            return emit({frame_.home, kFastestFeed}, move);
        default:
            return false;
    }
}
