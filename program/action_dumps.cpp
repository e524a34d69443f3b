// The dump line of every action: its title, the base fields, then its own fields. The program's
// action dump, which the command server sends on, is made of these lines.
#include "program/ctrl_action.h"
#include "program/flow_actions.h"
#include "program/machine_actions.h"
#include "program/motion_actions.h"

#include <cstdio>

namespace {

void title(const char* text, const CtrlAction& action) {
    fputs(text, stdout);
    action.CtrlAction::dump();
}

}  // namespace

void CtrlAction::dump() const {
    printf("N=%d Done=%d", N, done);
}

void movePathAction::dump() const {
    title("MovePath action ", *this);
    printf(" npts=%d perim=%lg EV=%lg,%lg,%lg dsn=%d\n", npts, perim, EV[0], EV[1], EV[2], dsn);
    for (int i = 0; i < npts; ++i) {
        const PathPoint& p = pts[i];
        printf("    pts[%d]= X%lgY%lgZ%lg A%lgB%lgC%lg F%lg S%lg N%d\n", i, p.x, p.y, p.z, p.a, p.b, p.c, p.f,
               p.s, p.n);
    }
}

void moveToAction::dump() const {
    title("MoveTo action ", *this);
    printf(" loc=X%lg,Y%lg,Z%lg A%lg,B%lg,C%lg speed=%lg trunc=%d %s\n", loc.x, loc.y, loc.z, loc.a, loc.b,
           loc.c, speed, trunc, skip_dh ? "[SkipDH]" : "");
}

void probeAction::dump() const {
    title("Probe action ", *this);
    printf(" loc=X%lg,Y%lg,Z%lg A%lg,B%lg,C%lg appr_in=%d finetune_in=%d\n", loc.x, loc.y, loc.z, loc.a,
           loc.b, loc.c, appr_in, finetune_in);
}

void moveHomeAction::dump() const {
    title("Home action ", *this);
    printf(" axis_nr=%d\n", axis_nr);
}

void measureToolAction::dump() const {
    title("Measure tool action ", *this);
    printf(" measure_radius=%d\n", measure_radius);
}

void jumpAction::dump() const {
    title("Jump action ", *this);
    printf(" LblockN=%d sensor=%d analog=%d on_st=%d bus_id=%d targetN=%d\n", L_block_nr, sensor, analog,
           on_st, bus_id, target ? target->N : -1);
}

void loopAction::dump() const {
    title("Loop action ", *this);
    printf(" L_block_nr=%d n_repeats=%d counter=%d\n", L_block_nr, n_repeats, counter);
}

void subroutineAction::dump() const {
    title("SubRoutine action ", *this);
    printf(" L_block_nr=%d stack_level=%d call=%d\n", L_block_nr, g_subroutine_level, call);
}

// Ends with a line end like every other dump line, so the next action starts a line of its own.
void externalScriptAction::dump() const {
    title("External shell-script action ", *this);
    printf(" L=%d arg1=%g arg2=%f arg3=%g\n", L_block_nr, arg1, arg2, arg3);
}

void subprogramAction::dump() const {
    title("SubProgram action ", *this);
    printf(" filename='%s', stack_level=%d n_param=%d [", filename, g_subprogram_level, n_param);
    for (double p : params) {
        printf("%lg,", p);
    }
    fputs("]\n", stdout);
}

void checkpointAction::dump() const {
    title("CheckPoint action ", *this);
    printf(" enabled=%d\n", enabled);
}

void abortAction::dump() const {
    title("Abort action ", *this);
    printf(" subprogram=%d force_emergency=%d\n", subprogram, force_emergency);
}

void pauseAction::dump() const {
    title("Pause action ", *this);
    fputs("\n", stdout);
}

void loadProgramAction::dump() const {
    title("Load program action ", *this);
    printf(" start=%d server_id=%d filename='%s'\n", start, server_id, filename);
}

void outputAction::dump() const {
    title("Output action: ", *this);
    printf(" output=%d state=%d analog=%d bus_id=%d\n", output, state, analog, bus_id);
}

void waitEventAction::dump() const {
    title("Wait Event action ", *this);
    printf(" input=%d state=%d timeout=%d var=%d\n", input, state, timeout, var);
}

void spindleAction::dump() const {
    title("Spindle action ", *this);
    printf(" state=%d cw=%d speed=%lg\n", state, cw, speed);
}

void toolAction::dump() const {
    title("Tool action ", *this);
    printf(" state=%d\n", state);
}

void selectToolAction::dump() const {
    title("Select tool action ", *this);
    printf(" tool=%d\n", tool);
}

void selectHeadAction::dump() const {
    title("Select Head action ", *this);
    printf(" head_nr=%d\n", head_nr);
}

void delayAction::dump() const {
    title("Delay action ", *this);
    printf(" delay=%d var=%d\n", delay, var);
}

void offsetAction::dump() const {
    title("Offset action ", *this);
    printf(" ABS=%d CSidx=%d X%lg Y%lg Z%lg A%lg B%lg C%lg\n", ABS, CSidx, point.x, point.y, point.z, point.a,
           point.b, point.c);
}

void toolCompAction::dump() const {
    title("ToolComp action ", *this);
    printf(" side=%lg lenght=%lg disable=%d\n", side, lenght, disable);
}

void workPlanAction::dump() const {
    title("Workplan action ", *this);
    fputs(": ", stdout);
    plane.dump();
    fputs("\n", stdout);
}

void kinematicsAction::dump() const {
    title("Kinematics action ", *this);
    printf(" mode=%d\n", mode);
}

void motionParamsAction::dump() const {
    title("Motion params action ", *this);
    printf(" wacc=%d racc=%d ep=%d cp=%d bmr=%lg\n", wacc, racc, ep, cp, bmr);
}

void fbEncoderAction::dump() const {
    title("FB-Encoder action ", *this);
    printf(" axis_nr=%d\n", axis_nr);
}

void adjustmentOffsetAction::dump() const {
    title("Adjustment-Offset action ", *this);
    printf(" reset_offsets=%d z_incr=%lg\n", reset_offsets, z_incr);
}

void inhibitionModeAction::dump() const {
    title("Inhibition Mode action ", *this);
    printf(" dyn_vel=%d dyn_int=%d pause_act=%d clr_adj=%d hold=%d\n", dyn_vel, dyn_int, pause_act, clr_adj,
           hold);
}

void messageAction::dump() const {
    title("Message action ", *this);
    printf(" type=%d msg='%s'\n", type, msg);
}
