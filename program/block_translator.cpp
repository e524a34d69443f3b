// The block translator: one block of address words in a fixed order (T, S, M, N, the G codes that
// set modes, the coordinates, the G codes that use them, F, then the motion of the block). Only a
// motion block (an axis word, or G0 to G3 or G75) moves: it runs a hole while a canned cycle is
// active; otherwise its feed may end the path first, so that a compensated or spline path keeps
// one feed.
#include "config/qorcontrol_prefs.h"
#include "config/tool_numbers.h"
#include "geometry/angles.h"
#include "program/block_words.h"
#include "program/cnc_program.h"

#include <cmath>

namespace {

constexpr int kLastHolder = 5;
constexpr int kProbeApproachVar = 1002;
constexpr int kProbeFineTuneVar = 1003;

}  // namespace

bool CncProgram::translateBlock() {
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    const CncBlock& b = block;
    if (readFailed() || !finiteWords("XYZ", unit_scale) || !finiteWords("ABC", kRadiansPerDegree)) {
        return true;
    }
    if (b.has('T')) {
        const int last = prefs.use_toolbox && prefs.tool_changing ? kLastWarehouseTool : kLastHolder;
        const int t = wholeOr(b['T'], 0);
        tool = t >= 0 && t <= last ? t : 0;
    }
    if (b.has('S')) {
        curr.s = b['S'];
    }
    if (b.has('M')) {
        translateM(int(b['M']));
    }
    if (b.has('N')) {
        curr.n = int(b['N']);
        auto_numbering = false;
    }
    const PathPoint before = curr;
    bool motion = false;
    if (b.has('G')) {
        const BlockGoes goes = translateFirstG(int(b['G']), &motion);
        if (goes != BlockGoes::kOn) {
            return goes == BlockGoes::kEnds;
        }
    }
    for (char letter : {'X', 'Y', 'Z', 'A', 'B', 'C'}) {
        motion = motion || b.has(letter);
    }
    applyCoordinates();
    if (b.has('G') && translateSecondG(int(b['G']), before)) {
        return true;
    }
    if (!motion) {
        return true;
    }
    const double feedBefore = curr.f;
    if (b.has('F')) {
        curr.f = b['F'] * unit_scale / 60;
        if (point_buffer.count == 1) {
            point_buffer.points[0].f = curr.f;
        }
    }
    if (cycle > 0) {
        runCycleHole();  // the block's motion mode waits until the cycle ends
        return true;
    }
    const bool splitsFeed = comp_side != 0 || (prefs.spline_interpolator && !no_feed_split);
    if (splitsFeed && point_buffer.count > 1 && motion_mode >= 0 && motion_mode <= 3 &&
        (curr.f != feedBefore || std::isnan(curr.s))) {
        flushPath();
    }
    moveByMode(before);
    return true;
}

void CncProgram::applyCoordinates() {
    const char letters[6] = {'X', 'Y', 'Z', 'A', 'B', 'C'};
    double* axes[6] = {&curr.x, &curr.y, &curr.z, &curr.a, &curr.b, &curr.c};
    for (int i = 0; i < 6; ++i) {
        if (!block.has(letters[i])) {
            continue;
        }
        const double value = block[letters[i]] * (i < 3 ? unit_scale : kRadiansPerDegree);
        *axes[i] = incremental ? *axes[i] + value : value;
        if (std::isinf(*axes[i])) {
            failRead(kCoordinateNotFinite);  // an increment beyond the largest number
        }
    }
}

void CncProgram::moveByMode(const PathPoint& before) {
    const CncBlock& b = block;
    switch (motion_mode) {
        case 1:
            if (pointBufferNearlyFull()) {
                growPointBuffer();
            }
            if (point_buffer.count >= point_buffer.capacity() - 1) {
                flushPath();
            }
            appendPoint(curr);
            break;
        case 2:
        case 3:
            addArc(before);
            break;
        case 75:
            flushPath();
            addProbe(curr, wholeOr(b, 'J', wholeOr(vars[kProbeApproachVar], 0)),
                     wholeOr(b, 'I', wholeOr(vars[kProbeFineTuneVar], -1)));
            break;
        case 0:
            flushPath();
            addMoveTo(curr, b.has('F') ? curr.f : kFastestFeed, false);
            break;
        default:
            break;
    }
}

// From where the block started to where its words lead, around I, J, K from the start or the
// centre of the radius R.
void CncProgram::addArc(const PathPoint& before) {
    const CncBlock& b = block;
    const point3d start{before.x, before.y, before.z};
    const point3d end{curr.x, curr.y, curr.z};
    point3d centre{start.x + (b.has('I') ? b['I'] * unit_scale : 0),
                   start.y + (b.has('J') ? b['J'] * unit_scale : 0),
                   start.z + (b.has('K') ? b['K'] * unit_scale : 0)};
    if (!finiteWords("IJKR", unit_scale)) {
        return;
    }
    if (b.has('R') && b['R'] != 0) {
        centre = arcCenter(start, end, b['R'] * unit_scale);
    }
    if (std::isinf(centre.x) || std::isinf(centre.y) || std::isinf(centre.z)) {
        failRead(kCoordinateNotFinite);
        return;
    }
    const double sweep = arcSweep(start, centre, end);
    if (sweep != 0) {
        appendArc(centre, sweep, curr);
    }
    if (pointBufferNearlyFull()) {
        flushPath();
    }
}
