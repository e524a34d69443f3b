// The execute of a buffered path: its points completed, resumed where a stopped run left it, offset by
// the tool radius and the tool's wear, mapped into the workplane and the workpiece, and handed to the
// controller as one move; a stop records where the next run resumes.
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "control/controller.h"
#include "control/status_message.h"
#include "control/tool_changes.h"
#include "geometry/angles.h"
#include "geometry/point_math.h"
#include "geometry/polyline_geometry.h"
#include "program/action_context.h"
#include "program/machine_actions.h"
#include "program/motion_actions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace point_math;

namespace {

constexpr double kSlowFeed = 83;       // mm/s: a slower path re-enters where the machine stands
constexpr double kReentryReach = 50;   // mm
constexpr double kRestartMargin = 50;  // mm a restart goes back from the stop
constexpr double kFarFromPath = 100;   // mm: farther than this, the machine first moves to the path
constexpr double kTiny = 1e-6;

bool hasUnsetAxis(const PathPoint& p) {
    return std::any_of(std::begin(kSixAxes), std::end(kSixAxes),
                       [&p](auto axis) { return std::isnan(p.*axis); });
}

void setXyz(PathPoint& p, const point3d& q) {
    p.x = q.x;
    p.y = q.y;
    p.z = q.z;
}

// X to C of `from`, the rest of p kept.
void takeAxes(PathPoint& p, const PathPoint& from) {
    for (double PathPoint::*axis : kSixAxes) {
        p.*axis = from.*axis;
    }
}

void takeFeedAndBlock(PathPoint& p, const PathPoint& from) {
    p.f = from.f;
    p.s = from.s;
    p.n = from.n;
}

// The warehouse tool in use of table, when the machine uses the warehouse.
ToolBoxEntry* warehouseToolInUse(ToolBoxTable* table) {
    if (!currentPrefs()->use_toolbox || !table || !ToolBoxTable::isEntryIndex(table->tool_in_use)) {
        return nullptr;
    }
    return &table->entries[table->tool_in_use];
}

// One execute of a path: the program points it works on, the 3-D list it moves through and where in
// the program points that list begins.
class PathRun {
  public:
    PathRun(movePathAction& action, QorControl* controller, ActionContext* context)
        : action_(action), controller_(controller), context_(context), count_(action.npts) {}

    bool execute() {
        if (count_ == 0) {
            return finish();
        }
        takeProgramPoints();
        buildList();
        context_->block_nr = points_[0].n;
        applyIntensity();
        compensate();
        mapIntoFrames();
        if (list_.count > 0) {
            if (controller_->splineInterpolator) {
                moveSpline();
            } else {
                moveSixAxes();
            }
        }
        context_->kinematics_switched = false;
        if (controller_->checkStop(false)) {
            keepRestartPoint();
            return true;
        }
        return finish();
    }

  private:
    PathPoint position() const {
        PathPoint p;
        controller_->getPosition(p);
        return p;
    }

    bool escapeVectorIsZero() const {
        return std::fabs(action_.EV[0]) + std::fabs(action_.EV[1]) + std::fabs(action_.EV[2]) < kTiny;
    }

    double toolLengthInZ() const { return chain_ ? 0 : context_->tool_length; }

    // Program point to list point: the work offset and, without TCP, the tool length.
    point3d listPoint(const point3d& p) const {
        const PathPoint& offset = context_->offset;
        return {p.x + offset.x, p.y + offset.y, p.z + offset.z + toolLengthInZ()};
    }

    // Only the first point is asked; completing it fills the points after it as well.
    void takeProgramPoints() {
        points_ = action_.pts.get();
        if (hasUnsetAxis(points_[0])) {
            completed_.assign(points_, points_ + count_);
            context_->completePoints(count_, completed_.data(), position(), true);
            points_ = completed_.data();
        }
    }

    // A stopped run resumes inside the path that holds its block.
    bool resumesInside() const {
        const int block = context_->block_nr;
        const int first = points_[0].n;
        return currentPrefs()->cnc_restart_to_last_line && escapeVectorIsZero() &&
               (first < block || (context_->hold_mode && first == block)) && block <= points_[count_ - 1].n;
    }

    int firstPointOfBlock() const {
        int i = 0;
        while (i < count_ - 1 && points_[i].n < context_->block_nr) {
            ++i;
        }
        return i;
    }

    void buildList() {
        const bool resumed = resumesInside();
        entry_ = resumed ? firstPointOfBlock() : 0;
        point3d reentry;
        const bool reenters = resumed && reentersOnPath(reentry);
        list_ = PointList(count_ - entry_);
        for (int i = 0; i < list_.count; ++i) {
            list_.points[size_t(i)] = listPoint(xyz(points_[entry_ + i]));
        }
        if (reenters) {
            list_.points[0] = listPoint(reentry);
        }
    }

    // A slow path stopped in hold mode goes on from where the machine stands, on the nearest segment
    // of the stopped block, when that lies within reach; the list then begins on that segment. Out of
    // reach the whole block is cut again, so no stretch of it is skipped.
    bool reentersOnPath(point3d& reentry) {
        if (entry_ == count_ - 1 || !context_->hold_mode || !(points_[entry_].f < kSlowFeed)) {
            return false;
        }
        const PathPoint machine = position();
        const PathPoint& offset = context_->offset;
        const point3d at{machine.x - offset.x, machine.y - offset.y, machine.z - offset.z - toolLengthInZ()};
        const int nearest = findTcpRestartPoint(context_->block_nr, at, entry_, count_, points_);
        closestPointOnSegment(reentry, at, xyz(points_[nearest]), xyz(points_[nearest + 1]));
        if (!(distance(reentry, at) < kReentryReach)) {
            return false;
        }
        entry_ = nearest;
        return true;
    }

    void applyIntensity() {
        const double s = points_[count_ > 1 ? 1 : 0].s;
        if (s != context_->intensity) {
            controller_->setToolIntensity(s / spindleIntensityRange(controller_->intensityChannel));
            context_->intensity = s;
        }
    }

    // Under TCP kinematics without the spline interpolator the chain takes the radius into account.
    void compensate() {
        double& radius = context_->tool_radius;
        if (radius == 0) {
            return;
        }
        if (!chain_ || controller_->splineInterpolator) {
            movePathAction::offsetPath(radius, list_);
        }
        ToolBoxEntry* tool = warehouseToolInUse(toolbox_.get());
        if (!tool || !(tool->erosion > 0)) {
            return;
        }
        movePathAction::applyWearCompensation(radius, tool->erosion, list_);
        const double worn = pathLength(list_.count, list_.points.data(), 0, -1) / 1000 * tool->erosion;
        radius = radius > 0 ? std::max(0.0, radius - worn) : std::min(0.0, radius + worn);
        wornTool_ = tool;
    }

    void mapIntoFrames() {
        const std::shared_ptr<const WorkFrame> workpiece = context_->nested ? nullptr : workpieceFrame();
        for (int i = 0; i < list_.count; ++i) {
            PathPoint p;
            setXyz(p, list_.points[size_t(i)]);
            p = context_->workplane.map(p);
            if (workpiece) {
                p = workpiece->map(p);
            }
            list_.points[size_t(i)] = xyz(p);
        }
    }

    // The feed of the path: the second point's, which the first one only approaches.
    double feed() const { return points_[count_ > 1 ? 1 : 0].f; }

    // A path entered by a jump starts where the machine stands.
    void moveSpline() {
        if (context_->jump_block >= 0 && list_.count > 1) {
            list_.points[0] = xyz(position());
        }
        context_->curr_pos = PathPoint();
        setXyz(context_->curr_pos, list_.points[0]);
        controller_->movePath(list_, feed(), kFastestFeed, false);
    }

    // The program point whose axes, feed and block list point i carries; once the list outruns the
    // program points, the last segment's.
    int programIndex(int i) const {
        const int k = entry_ + i;
        const int last = count_ - 1;
        if (k < last) {
            return k;
        }
        return i == list_.count - 1 || count_ == 1 ? last : last - 1;
    }

    // The controller's position less the adjustments it applies, with the path's first feed and block.
    PathPoint startPoint() const {
        PathPoint start = position();
        const PathPoint& applied = controller_->correctionApplied;
        for (double PathPoint::*axis : kSixAxes) {
            start.*axis -= applied.*axis;
        }
        takeFeedAndBlock(start, points_[0]);
        return start;
    }

    void moveToPathIfFar(const PathPoint& target) {
        if (distance(xyz(position()), xyz(target)) > kFarFromPath) {
            controller_->moveToPoint(target, kFastestFeed);
        }
    }

    void moveSixAxes() {
        std::vector<PathPoint> path(size_t(list_.count) + 1);
        for (int i = 0; i < list_.count; ++i) {
            PathPoint& p = path[size_t(i) + 1];
            p = points_[programIndex(i)];
            setXyz(p, list_.points[size_t(i)]);
        }
        if (!chain_ && context_->jump_block < 0) {
            moveToPathIfFar(path[1]);
        }
        path[0] = chain_ ? path[1] : startPoint();
        context_->curr_pos = path[1];
        if (context_->jump_block >= 0 && list_.count > 1) {
            startJumpFromMachine(path);
        }
        if (chain_) {
            path = toMachinePath(path);
        }
        const bool toolPerPath = controller_->toolPerPathMode && controller_->currentTool > 0;
        if (toolPerPath && !controller_->toolEnabled) {
            controller_->enableTool(false);
        }
        controller_->movePath6D(int(path.size()), path.data(), true);
        if (toolPerPath) {
            controller_->disableTool(false);
        }
    }

    // The points of the blocks the jump passed over are where the machine stands.
    void startJumpFromMachine(std::vector<PathPoint>& path) const {
        const PathPoint machine = position();
        takeAxes(path[0], machine);
        for (size_t i = 1; i < path.size() && path[i].n < context_->jump_block; ++i) {
            takeAxes(path[i], machine);
        }
    }

    // The tool tip's path becomes the head's; after a kinematics switch it starts from the machine.
    std::vector<PathPoint> toMachinePath(const std::vector<PathPoint>& tipPath) {
        std::vector<PathPoint> path = chain_->toMachinePath(tipPath.data(), int(tipPath.size()),
                                                            context_->tool_length, kDegreesPerRadian);
        warnOutsideLimits(path);
        if (context_->kinematics_switched && path.size() >= 2) {
            const PathPoint machine = position();
            takeAxes(path[0], machine);
            takeAxes(path[1], machine);
            context_->kinematics_switched = false;
        }
        if (!path.empty()) {
            moveToPathIfFar(path[0]);
            path[0] = startPoint();
        }
        return path;
    }

    // The path is made all the same: the operator decides at the pause.
    void warnOutsideLimits(const std::vector<PathPoint>& path) const {
        const auto outside = std::find_if(path.begin(), path.end(), outsideSoftLimits);
        if (outside == path.end()) {
            return;
        }
        char text[256];
        snprintf(
            text, sizeof text,
            "Kinematics Warning: N%d Location outside machine limits while excecuting path: X%lg Y%lg Z%lg",
            outside->n, outside->x, outside->y, outside->z);
        g_status_message.set(text);
        if (!controller_->simulation) {
            controller_->paused = true;
        }
    }

    // The restart goes back a margin from where the machine stopped (none in hold mode): the block
    // and, when runs restart at the last line, the point reached that far along the path.
    void keepRestartPoint() {
        std::copy(action_.EV, action_.EV + 3, context_->escape_vector);
        const bool atLastLine = currentPrefs()->cnc_restart_to_last_line && escapeVectorIsZero();
        const double margin = context_->hold_mode ? 0 : kRestartMargin;
        double left = controller_->pathLengthDone;
        for (int k = 1; k < count_ && k < list_.count && entry_ + k - 1 < count_ && left > margin; ++k) {
            const PathPoint& p = points_[entry_ + k - 1];
            context_->block_nr = p.n;
            if (atLastLine) {
                context_->curr_pos = context_->offset;
                for (double PathPoint::*axis : kSixAxes) {
                    context_->curr_pos.*axis += p.*axis;
                }
            }
            left -= distance(list_.points[size_t(k) - 1], list_.points[size_t(k)]);
        }
    }

    // The worn radius goes back to the warehouse once the path is cut whole.
    bool finish() {
        controller_->getPosition(context_->curr_pos);
        context_->dsn = action_.dsn;
        action_.done = true;
        const bool stop = controller_->checkStop(controller_->mustHome);
        if (wornTool_ && !stop) {
            wornTool_->comp_r = std::fabs(context_->tool_radius);
            applyTool(*toolbox_, controller_, toolbox_->tool_in_use);
        }
        return stop;
    }

    movePathAction& action_;
    QorControl* controller_;
    ActionContext* context_;
    const std::shared_ptr<DhChain> chain_ = tcpChain();
    // The worn tool is written back after the motion: the table it lives in is held for the run, so
    // a table the GTK thread publishes meanwhile cannot free it.
    const std::shared_ptr<ToolBoxTable> toolbox_ = currentToolbox();
    const int count_;
    const PathPoint* points_ = nullptr;
    std::vector<PathPoint> completed_;
    PointList list_;
    int entry_ = 0;  // index of the program point the list begins on
    ToolBoxEntry* wornTool_ = nullptr;
};

}  // namespace

bool movePathAction::execute(QorControl* controller, ActionContext* context) {
    return PathRun(*this, controller, context).execute();
}

int findTcpRestartPoint(int block, const point3d& p, int start, int count, const PathPoint* points) {
    int best = start;
    double nearest = HUGE_VAL;
    for (int k = start; k + 1 < count && points[k].n == block; ++k) {
        point3d foot;
        const double d = distance(p, closestPointOnSegment(foot, p, xyz(points[k]), xyz(points[k + 1])));
        if (d < nearest) {
            nearest = d;
            best = k;
        }
    }
    return best;
}
