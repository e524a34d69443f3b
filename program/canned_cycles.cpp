// Canned cycles: G81 to G89 set up a cycle and every motion block after it runs one hole, a rapid
// to the hole at the return level and a call of the cycle's own program, which reads the cycle's
// parameters as the variables #1010 to #1029. G80 ends the cycle.
#include "program/block_words.h"
#include "program/cnc_program.h"

namespace {

// The parameter block the cycle's program reads, by index.
enum CycleParam {
    kNumber,
    kRepeats,
    kReturnLevel,
    kPlane,
    kHole,
    kDepth,
    kFeedPerMinute,
    kTool,
    kRetractToR,
    kFirstWord,  // A, B, C, D, E, H, I, J, K, P, Q from here on
};

constexpr char kCycleWords[] = "ABCDEHIJKPQ";

}  // namespace

// number 0 (G80) leaves the cycle without setting up another.
void CncProgram::setUpCycle(int number) {
    const CncBlock& b = block;
    leaveCycle();
    cycle = number;
    cycle_r_level = b.has('R') ? b['R'] + (incremental ? curr.z : 0) : curr.z;
    cycle_holes = 0;
    cycle_params[kNumber] = number;
    cycle_params[kRepeats] = wholeOr(b, 'L', 1);
    cycle_params[kReturnLevel] = cycle_g99 ? cycle_r_level : curr.z;
    cycle_params[kPlane] = plane;
    cycle_params[kHole] = 0;
    cycle_params[kDepth] = curr.z;
    cycle_params[kFeedPerMinute] = valueOr(b, 'F', curr.f * 60 / unit_scale);
    cycle_params[kTool] = tool;
    cycle_params[kRetractToR] = cycle_g99;
    for (int i = 0; kCycleWords[i]; ++i) {
        cycle_params[kFirstWord + i] = valueOr(b, kCycleWords[i], 0);
    }
}

// G98 and G99 may also change the words of the active cycle.
void CncProgram::takeCycleWords() {
    const CncBlock& b = block;
    if (cycle <= 0) {
        return;
    }
    cycle_params[kRepeats] = wholeOr(b, 'L', int(cycle_params[kRepeats]));
    cycle_params[kFeedPerMinute] = valueOr(b, 'F', cycle_params[kFeedPerMinute]);
    for (int i = 0; kCycleWords[i]; ++i) {
        cycle_params[kFirstWord + i] = valueOr(b, kCycleWords[i], cycle_params[kFirstWord + i]);
    }
}

// `curr` keeps the hole's Z, which the next hole drills to when its block gives no Z.
void CncProgram::runCycleHole() {
    ++cycle_holes;
    PathPoint above = curr;
    above.z = cycle_params[kReturnLevel];
    addMoveTo(above, kFastestFeed, false);
    cycle_params[kDepth] = curr.z;
    cycle_params[kPlane] = plane;
    cycle_params[kHole] = cycle_holes;
    cycle_params[kTool] = tool;
    cycle_params[kRetractToR] = cycle_g99;
    addCycleHole();
}

// The last hole left the head at the return level, not at the hole's Z that `curr` kept for the
// holes after it: a move after the cycle starts from there, never from inside the part.
void CncProgram::leaveCycle() {
    if (cycle > 0 && cycle_holes > 0) {
        curr.z = cycle_params[kReturnLevel];
        point_buffer.points[0] = curr;
    }
}
