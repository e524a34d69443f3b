// The dump line of every action: its title, the base fields, then its own fields. The program's
// action dump, which the command server sends on, is made of these lines.
#include "program/ctrl_action.h"
#include "program/dump_text.h"
#include "program/flow_actions.h"
#include "program/machine_actions.h"
#include "program/motion_actions.h"

namespace {

// The qualified call runs the base dump itself; a virtual call here would come back to the
// action's own dump and never end.
void title(DumpText& out, const char* text, const CtrlAction& action) {
    out << text;
    action.CtrlAction::dump(out);
}

// "X1,Y2,Z3 A0,B0,C0": the six axes of a location.
void location(DumpText& out, const PathPoint& p) {
    // Angles go out as stored, in radians, so a quarter turn shows as about 1.57. Nothing is
    // completed here, so an axis the program left unset is still NaN.
    out << "X";
    out.g(p.x) << ",Y";
    out.g(p.y) << ",Z";
    out.g(p.z) << " A";
    out.g(p.a) << ",B";
    out.g(p.b) << ",C";
    out.g(p.c);
}

}  // namespace

// Writes no line end, because each action goes on with its own fields on the same line and closes
// it itself.
void CtrlAction::dump(DumpText& out) const {
    out << "N=" << N << " Done=" << int(done);
}

// dsn is the index of this path in the preview list, set by draw when the context has such a list.
void movePathAction::dump(DumpText& out) const {
    title(out, "MovePath action ", *this);
    out << " npts=" << npts << " perim=";
    out.g(perim) << " EV=";
    out.g(EV[0]) << ',';
    out.g(EV[1]) << ',';
    out.g(EV[2]) << " dsn=" << dsn << '\n';
    // Each point gets an indented line of its own, so an action is not the same as a line: a path
    // of two points takes three lines, and one with npts 0 only the first.
    for (int i = 0; i < npts; ++i) {
        const PathPoint& p = pts[i];
        out << "    pts[" << i << "]= X";
        out.g(p.x) << 'Y';
        out.g(p.y) << 'Z';
        out.g(p.z) << " A";
        out.g(p.a) << 'B';
        out.g(p.b) << 'C';
        out.g(p.c) << " F";
        out.g(p.f) << " S";
        out.g(p.s) << " N" << p.n << '\n';
    }
}

// loc is the stored target. addMoveTo and addProbe apply the axis calibration before storing it,
// so it can differ from the coordinates in the program text. The space after trunc is written even
// without the SkipDH mark, and the line then ends in a space.
void moveToAction::dump(DumpText& out) const {
    title(out, "MoveTo action ", *this);
    out << " loc=";
    location(out, loc);
    out << " speed=";
    out.g(speed) << " trunc=" << int(trunc) << ' ' << (skip_dh ? "[SkipDH]" : "") << '\n';
}

void probeAction::dump(DumpText& out) const {
    title(out, "Probe action ", *this);
    out << " loc=";
    location(out, loc);
    out << " appr_in=" << appr_in << " finetune_in=" << finetune_in << '\n';
}

// Numbers 1 to 6 mean X, Y, Z, A, B and C; addMoveHome takes a number outside that range as all
// six axes.
void moveHomeAction::dump(DumpText& out) const {
    title(out, "Home action ", *this);
    out << " axis_nr=" << axis_nr << '\n';
}

void measureToolAction::dump(DumpText& out) const {
    title(out, "Measure tool action ", *this);
    out << " measure_radius=" << int(measure_radius) << '\n';
}

// The target is shown by its block number N, and as -1 while the pointer is null, so a jump
// without a target can be told from one that has it.
void jumpAction::dump(DumpText& out) const {
    title(out, "Jump action ", *this);
    out << " LblockN=" << L_block_nr << " sensor=" << sensor << " analog=" << analog
        << " on_st=" << int(on_st) << " bus_id=" << bus_id << " targetN=" << (target ? target->N : -1)
        << '\n';
}

void loopAction::dump(DumpText& out) const {
    title(out, "Loop action ", *this);
    out << " L_block_nr=" << L_block_nr << " n_repeats=" << n_repeats << " counter=" << counter << '\n';
}

// stack_level is the global level at the moment of the dump, not a field of this action, so it
// says nothing about the depth at which this call will run.
void subroutineAction::dump(DumpText& out) const {
    title(out, "SubRoutine action ", *this);
    out << " L_block_nr=" << L_block_nr << " stack_level=" << g_subroutine_level << " call=" << int(call)
        << '\n';
}

// Ends with a line end like every other dump line, so the next action starts a line of its own.
void externalScriptAction::dump(DumpText& out) const {
    title(out, "External shell-script action ", *this);
    out << " L=" << L_block_nr << " arg1=";
    out.g(arg1) << " arg2=";
    out.f(arg2) << " arg3=";
    out.g(arg3) << '\n';
}

// As with subroutines, stack_level is the global nesting level when the dump is made.
void subprogramAction::dump(DumpText& out) const {
    title(out, "SubProgram action ", *this);
    out << " filename='" << filename << "', stack_level=" << g_subprogram_level << " n_param=" << n_param
        << " [";
    // Goes by params itself and not by n_param. A comma follows every value, the last one too, so
    // two values read [a,b,] and an empty list reads [].
    for (double p : params) {
        out.g(p) << ',';
    }
    out << "]\n";
}

void checkpointAction::dump(DumpText& out) const {
    title(out, "CheckPoint action ", *this);
    out << " enabled=" << int(enabled) << '\n';
}

void abortAction::dump(DumpText& out) const {
    title(out, "Abort action ", *this);
    out << " subprogram=" << int(subprogram) << " force_emergency=" << int(force_emergency) << '\n';
}

// There are no fields of its own, but the line end is still needed to keep the next action off
// this line.
void pauseAction::dump(DumpText& out) const {
    title(out, "Pause action ", *this);
    out << '\n';
}

// The quotes keep an empty filename visible as '' and show where a name with spaces ends.
void loadProgramAction::dump(DumpText& out) const {
    title(out, "Load program action ", *this);
    out << " start=" << int(start) << " server_id=" << server_id << " filename='" << filename << "'\n";
}

// The colon belongs to this title and comes before the base fields, unlike in the other titles, so
// a search by title has to include it.
void outputAction::dump(DumpText& out) const {
    title(out, "Output action: ", *this);
    out << " output=" << output << " state=" << int(state) << " analog=" << analog << " bus_id=" << bus_id
        << '\n';
}

void waitEventAction::dump(DumpText& out) const {
    title(out, "Wait Event action ", *this);
    out << " input=" << input << " state=" << int(state) << " timeout=" << timeout << " var=" << var << '\n';
}

// addSpindleOff stores the default direction from the preferences and speed 0, so on a line with
// state=0 cw does not tell which way the spindle was turning. For a start, speed is the S value
// that was current when the action was built.
void spindleAction::dump(DumpText& out) const {
    title(out, "Spindle action ", *this);
    out << " state=" << int(state) << " cw=" << int(cw) << " speed=";
    out.g(speed) << '\n';
}

void toolAction::dump(DumpText& out) const {
    title(out, "Tool action ", *this);
    out << " state=" << state << '\n';
}

// This is the tool number of the program, not the warehouse index: tool 8 is warehouse entry 2, as
// entries count from tool 6.
void selectToolAction::dump(DumpText& out) const {
    title(out, "Select tool action ", *this);
    out << " tool=" << tool << '\n';
}

void selectHeadAction::dump(DumpText& out) const {
    title(out, "Select Head action ", *this);
    out << " head_nr=" << head_nr << '\n';
}

void delayAction::dump(DumpText& out) const {
    title(out, "Delay action ", *this);
    out << " delay=" << delay << " var=" << var << '\n';
}

// How to read the point depends on ABS. When set, the point is what the current position shall be
// called; otherwise it is the offset itself. Drawn at X 100, a point with X 30 gives an offset of
// 70 in the first case and 30 in the second.
void offsetAction::dump(DumpText& out) const {
    title(out, "Offset action ", *this);
    out << " ABS=" << ABS << " CSidx=" << CSidx << " X";
    out.g(point.x) << " Y";
    out.g(point.y) << " Z";
    out.g(point.z) << " A";
    out.g(point.a) << " B";
    out.g(point.b) << " C";
    out.g(point.c) << '\n';
}

void toolCompAction::dump(DumpText& out) const {
    title(out, "ToolComp action ", *this);
    out << " side=";
    out.g(side) << " lenght=";
    out.g(lenght) << " disable=" << int(disable) << '\n';
}

// The frame writes its own numbers, and the line end is added after it here.
void workPlanAction::dump(DumpText& out) const {
    title(out, "Workplan action ", *this);
    out << ": ";
    plane.dump(out);
    out << '\n';
}

void kinematicsAction::dump(DumpText& out) const {
    title(out, "Kinematics action ", *this);
    out << " mode=" << mode << '\n';
}

void motionParamsAction::dump(DumpText& out) const {
    title(out, "Motion params action ", *this);
    out << " wacc=" << wacc << " racc=" << racc << " ep=" << ep << " cp=" << cp << " bmr=";
    out.g(bmr) << '\n';
}

void fbEncoderAction::dump(DumpText& out) const {
    title(out, "FB-Encoder action ", *this);
    out << " axis_nr=" << axis_nr << '\n';
}

void adjustmentOffsetAction::dump(DumpText& out) const {
    title(out, "Adjustment-Offset action ", *this);
    out << " reset_offsets=" << int(reset_offsets) << " z_incr=";
    out.g(z_incr) << '\n';
}

void inhibitionModeAction::dump(DumpText& out) const {
    title(out, "Inhibition Mode action ", *this);
    out << " dyn_vel=" << dyn_vel << " dyn_int=" << dyn_int << " pause_act=" << pause_act
        << " clr_adj=" << clr_adj << " hold=" << hold << '\n';
}

// msg comes last and in quotes, so spaces or equals signs in the text are not taken for a further
// field.
void messageAction::dump(DumpText& out) const {
    title(out, "Message action ", *this);
    out << " type=" << type << " msg='" << msg << "'\n";
}
