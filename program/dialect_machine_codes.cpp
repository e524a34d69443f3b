// The program's own codes that set the machine's state: tool measuring, the escape vector of the
// next path, checkpoints, inhibition modes, motion parameters, the feedback encoder, the second
// head, adjustment offsets, tool-head kinematics and the direct move without them.
#include "geometry/angles.h"
#include "program/block_words.h"
#include "program/cnc_program.h"
#include "program/machine_actions.h"

#include <cmath>

namespace {

// The codes of this family that end the path first: all but G210.
bool endsPathFirst(int code) {
    return code == 208 || code == 209 || (code >= 220 && code <= 222) || (code >= 230 && code <= 235) ||
           code == 243 || code == 2243;
}

}  // namespace

CncProgram::BlockGoes CncProgram::translateMachineG(int code) {
    const CncBlock& b = block;
    if (code == 210) {
        if (b.has('X') && b.has('Y') && b.has('Z')) {
            pending_ev[0] = b['X'] * unit_scale;
            pending_ev[1] = b['Y'] * unit_scale;
            pending_ev[2] = b['Z'] * unit_scale;
        }
        return BlockGoes::kEnds;
    }
    if (!endsPathFirst(code)) {
        return BlockGoes::kOn;
    }
    flushPath();
    switch (code) {
        case 208:
        case 209:
            addMeasureTool(code == 209);
            break;
        case 220:
        case 221:
            addCheckpoint(code == 220);
            break;
        case 222:
            addAction<inhibitionModeAction>(wholeOr(b, 'I', -1), wholeOr(b, 'J', -1), wholeOr(b, 'K', -1),
                                            wholeOr(b, 'R', -1), wholeOr(b, 'H', -1));
            break;
        case 230:
            addAction<motionParamsAction>(wholeOr(b, 'I', 0), wholeOr(b, 'J', 0), 0, 0, 0.0, 0.0);
            break;
        case 231:
            addAction<motionParamsAction>(0, 0, wholeOr(b, 'I', 0), wholeOr(b, 'J', 0), valueOr(b, 'K', 0),
                                          0.0);
            break;
        case 232:
            addAction<fbEncoderAction>(wholeOr(b, 'I', 0));
            break;
        case 233:
            addSelectHead(wholeOr(b, 'I', 1));
            break;
        case 234:
            // J keeps the value it was last given in the file when this block gives K only.
            if (b.has('K') || b.has('J')) {
                addAction<adjustmentOffsetAction>(b.has('K') && b['K'] == 1, std::isnan(b['J']) ? 0 : b['J']);
            }
            break;
        case 235:
            if (b.has('I') && b['I'] > 0) {
                addAction<motionParamsAction>(0, 0, 0, 0, 0.0, double(singlePrecision(b['I'])));
            }
            break;
        case 243: {
            const int mode = wholeOr(b, 'I', 0);
            if (mode == 1 || mode == 2) {
                addKinematics(1, b['I'] == 2);
            } else {
                addKinematics(0, false);
            }
            break;
        }
        default:  // 2243
            addDirectMove();
            return BlockGoes::kEnds;
    }
    return BlockGoes::kOn;
}

// A move in machine terms: no tool-head kinematics, and the reader no longer knows where X, Y and
// Z of the program are.
void CncProgram::addDirectMove() {
    const CncBlock& b = block;
    PathPoint p = unsetPathPoint(curr.n);
    double* axes[6] = {&p.x, &p.y, &p.z, &p.a, &p.b, &p.c};
    const char letters[6] = {'X', 'Y', 'Z', 'A', 'B', 'C'};
    for (int i = 0; i < 6; ++i) {
        if (b.has(letters[i])) {
            *axes[i] = b[letters[i]] * (i < 3 ? unit_scale : kRadiansPerDegree);
        }
    }
    addMoveTo(p, b.has('F') ? b['F'] * unit_scale / 60 : kFastestFeed, true);
    curr.x = curr.y = curr.z = NAN;
    restartBuffer();
}
