// The M codes and the G codes of the dialect: modes, tool compensation, work offsets, dwells and
// waits, workplanes, canned cycles, homing and coordinate shifts; the program's own codes for the
// run and the machine have files of their own. Codes without a meaning do nothing.
#include "config/qorcontrol_prefs.h"
#include "program/block_words.h"
#include "program/cnc_program.h"
#include "program/flow_actions.h"
#include "program/machine_actions.h"

#include <cmath>

namespace {

constexpr int kM7OutputVar = 1000;
constexpr int kM8OutputVar = 1001;
constexpr int kRepeatCode = 201;
constexpr int kOutputOnCodes = 1000;   // M1000 + n: output n on, or analog
constexpr int kOutputOffCodes = 2000;  // M2000 + n: output n off
// Subtracted from a code to give the work offset index: G53 is 0, G54 is 1 and G59 is 6.
constexpr int kFirstWorkOffsetCode = 53;

}  // namespace

// M7, M8 and M9 switch the output a variable names; a variable that no int holds names none.
void CncProgram::addOutputOfVariable(int variable, bool on) {
    int output = 0;
    if (cutToInt(vars[variable], &output)) {
        addAction<outputAction>(output, on, -1, -1);
    }
}

// Every code but M201 ends the path first; a tool slot's own M code also selects that slot.
void CncProgram::translateM(int code) {
    // The shared pointer is kept in a local so that the preferences live as long as the reference
    // below.
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    const CncBlock& b = block;
    if (code != kRepeatCode) {
        flushPath();
    }
    if (b.has('N')) {
        curr.n = int(b['N']);
        auto_numbering = false;
    }
    int i = 0, j = 0, k = 0, label = 0;
    const bool ij = givenWhole(b, 'I', &i) && givenWhole(b, 'J', &j);
    switch (code) {
        case 0:
        case 1:
            addAction<pauseAction>(b.has('E') && b['E'] == 1);
            break;
        case 2:
        case 30:
            addAbort(false);
            break;
        case 3:
        case 4:
            // M4 is the opposite of whatever M3 does, so changing the preference reverses both.
            addSpindleOn(code == 3 ? prefs.spindle_default_direction : !prefs.spindle_default_direction);
            break;
        case 5:
            addSpindleOff();
            break;
        case 6:
            addSelectTool(tool);
            break;
        case 7:
        case 8:
            addOutputOfVariable(code == 7 ? kM7OutputVar : kM8OutputVar, true);
            break;
        case 9:
            addOutputOfVariable(kM8OutputVar, false);
            addOutputOfVariable(kM7OutputVar, false);
            break;
        case 10:
        case 11:
        case 12:
            addAction<toolAction>(code == 10 ? 1 : code == 11 ? 0 : 2);
            break;
        case 98:
            if (givenWhole(b, 'P', &label)) {
                addSubroutineCall(label);
            }
            break;
        case 99:
            addSubroutineReturn();
            break;
        case kRepeatCode: {
            const bool hasI = givenWhole(b, 'I', &i);
            const bool hasK = givenWhole(b, 'K', &k);
            if (givenWhole(b, 'L', &label) && (hasI || hasK)) {
                repeatBlocks(label, !hasI || i != 0, k);
            }
            break;
        }
        case 444:
            if (givenWhole(b, 'I', &i)) {
                measure_on_finish = i;
            }
            break;
        case 500:
        case 501:
            if (ij && givenWhole(b, 'K', &k) && b['I'] >= 0 && b['J'] >= 0) {
                const bool analog = code == 500;
                addAction<outputAction>(j, !analog && k != 0, analog ? k : -1, i);
            }
            break;
        default:
            if (code >= kOutputOnCodes && code < kOutputOffCodes) {
                // M1005 alone switches output 5 on; with J80 the output gets the analog value 80
                // and the on flag is false. A negative J counts as not given.
                const bool analog = givenWhole(b, 'J', &j) && b['J'] >= 0;
                addAction<outputAction>(code - kOutputOnCodes, !analog, analog ? j : -1, -1);
            } else if (code >= kOutputOffCodes) {
                addAction<outputAction>(code - kOutputOffCodes, false, -1, -1);
            }
            break;
    }
    // This runs after the switch for every code, so a number that has a meaning above can select a
    // slot as well.
    for (int slot = 1; slot < QorControlPrefs::kTools; ++slot) {
        if (code == prefs.tool_cnc_mcode[slot] && tool != slot) {
            tool = slot;
            addSelectTool(slot);
        }
    }
}

// The first of two passes over a G code; translateSecondG finishes the codes that need the block's
// coordinates in curr. Only G0 to G3 and G75 set motion; other codes leave it as the caller had
// it.
CncProgram::BlockGoes CncProgram::translateFirstG(int code, bool* motion) {
    const CncBlock& b = block;
    switch (code) {
        case 0:
        case 1:
        case 2:
        case 3:
            motion_mode = code;
            *motion = true;
            if (code == 0) {
                flushPath();
            }
            break;
        case 4: {
            flushPath();
            int i = 0;
            if (givenWhole(b, 'I', &i)) {
                // I5 and I1005 both name input 5 with the second argument true; I2005 names input
                // 5 with it false.
                const int input = i <= 1000 ? i : i <= 2000 ? i - 1000 : i - 2000;
                addAction<waitEventAction>(input, i <= 2000, wholeOr(b, 'F', 0), wholeOr(b, 'V', -1),
                                           b.has('K') && b['K'] == 1);
            } else {
                // P goes before F, and without either the delay is 0.
                addAction<delayAction>(wholeOr(b, 'P', wholeOr(b, 'F', 0)), wholeOr(b, 'V', -1));
            }
            break;
        }
        case 17:
        case 18:
        case 19:
            plane = code - 17;
            break;
        case 20:
        case 21:
            unit_scale = code == 20 ? 25.4 : 1.0;
            break;
        case 40:
        case 41:
        case 42:
            // A path collected under active compensation ends before the side changes; while
            // compensation is off, the path goes on.
            if (comp_side != 0) {
                flushPath();
            }
            comp_side = code == 40 ? 0 : code == 41 ? -1 : 1;
            comp_changed = true;
            break;
        case 43:
        case 44:
            flushPath();
            // The length is in millimetres also under G20: Z is no coordinate here.
            tool_length = b.has('Z') ? b['Z'] : 0;
            // Switching the length compensation on changes what Z refers to, so the old Z is
            // replaced by NaN in both places that hold it. flushPath has to come first, while the
            // collected path still has its old Z.
            if (length_comp_off) {
                curr.z = point_buffer.points[0].z = NAN;
            }
            comp_changed = true;
            length_comp_off = false;
            return BlockGoes::kEnds;
        case 49:
            // A repeated G49 skips this, so the path goes on and Z stays known.
            if (!length_comp_off) {
                flushPath();
                curr.z = point_buffer.points[0].z = NAN;
            }
            tool_length = 0;
            comp_changed = length_comp_off = true;
            break;
        case 53:
        case 54:
        case 55:
        case 56:
        case 57:
        case 58:
        case 59:
            if (code - kFirstWorkOffsetCode != work_offset_index) {
                flushPath();
                selectWorkOffset(code - kFirstWorkOffsetCode);
            }
            break;
        case 24:
            flushPath();
            addVectorWorkplane();
            return BlockGoes::kEnds;
        case 68:
            flushPath();
            return addRotatedWorkplane() ? BlockGoes::kEnds : BlockGoes::kFails;
        case 69:
            flushPath();
            addWorkPlane({0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
            return BlockGoes::kEnds;
        case 75:
            motion_mode = 75;
            *motion = true;
            break;
        case 80:
        case 81:
        case 82:
        case 83:
        case 84:
        case 85:
        case 86:
        case 87:
        case 88:
        case 89:
            flushPath();
            setUpCycle(code - 80);
            break;
        case 90:
        case 91:
            incremental = code == 91;
            break;
        case 92:
            flushPath();
            // First half of G92: the old position goes into the shift, and curr starts at 0 for
            // the block's words. At X100, "G92 X20" makes the shift 100 here, and translateSecondG
            // takes off 20, leaving 80, so program X20 is the old X100. An axis that the block
            // does not name becomes 0.
            addAxes(g92_shift, curr);
            curr.x = curr.y = curr.z = curr.a = curr.b = curr.c = 0;
            break;
        case 93:
            flushPath();
            break;
        case 98:
        case 99:
            cycle_g99 = code == 99;
            takeCycleWords();
            break;
        default:  // the program's own codes, or none
            // Both are called for each code not listed above, and the second one's result counts.
            // G10, G28 and G30 also pass here before translateSecondG handles them.
            translateFlowG(code);
            return translateMachineG(code);
    }
    return BlockGoes::kOn;
}

// Runs once curr holds the block's coordinates; before is the position ahead of the block. Returns
// false for a code that has no second half.
bool CncProgram::translateSecondG(int code, const PathPoint& before) {
    const CncBlock& b = block;
    switch (code) {
        case 10: {
            int p = 0;
            const bool given = givenWhole(b, 'P', &p);
            // P54 and P1 both name index 1. Index 0, which G53 selects, cannot be written.
            const int index = p > kFirstWorkOffsetCode ? p - kFirstWorkOffsetCode : p;
            const bool valid = given && index >= 1 && index < kWorkOffsets;
            if (valid) {
                work_offsets[index] = curr;
            }
            // The block's coordinates were offset values, not a move, so the position is put back
            // even when P is not valid. This comes before the active offset is selected again to
            // take on its new values.
            curr = before;
            if (valid && index == work_offset_index) {
                selectWorkOffset(index);
            }
            return true;
        }
        case 28:
        case 30:
            flushPath();
            addMoveTo(curr, kFastestFeed, false);
            // K is passed on only together with I1 and when above 0: "I1 K3" gives 3, while K3
            // alone gives -1.
            addMoveHome(b.has('I') && b['I'] == 1 && b.has('K') && b['K'] > 0 ? wholeOr(b, 'K', -1) : -1);
            return true;
        case 92:
            addAxes(g92_shift, curr, -1);
            addPositionOffset(curr);
            point_buffer.count = 1;
            return true;
        case 93:
            // The shift is added back before it is cleared: in the G92 example X20 becomes 20 + 80
            // = 100 again.
            addAxes(curr, g92_shift);
            g92_shift = PathPoint{};
            addOffsetReset();
            point_buffer.count = 1;
            return true;
        default:
            return false;
    }
}
