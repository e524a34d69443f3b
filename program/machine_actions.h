// The actions that set the machine's state: outputs, waits, spindle and tool, heads, dwells, offsets,
// tool compensation, workplanes, kinematics, motion parameters and messages.
#pragma once

#include "geometry/path_point.h"
#include "program/ctrl_action.h"
#include "program/work_frame.h"

#include <atomic>

class QorControl;

// A spindle or tool action under way: another one meanwhile (a program on another thread) returns at
// once.
extern std::atomic<bool> g_spindle_action_busy;
extern std::atomic<bool> g_tool_action_busy;

// Both adjustment points of the controller at rest, and no adjustment pending.
void resetAdjustmentOffsets(QorControl* controller);
// The intensity range of spindle channel 0 (the first) or another.
int spindleIntensityRange(int channel);

class outputAction : public CtrlAction {
  public:
    outputAction(int N, int output, bool state, int analog, int bus_id)
        : CtrlAction(N), output(output), state(state), analog(analog), bus_id(bus_id) {}

    bool execute(QorControl* controller, ActionContext* context) override;
    void dump(DumpText& out) const override;

    int output;  // or 500 spindle speed, 800-815 registers, 900-915 flags, or a bus address
    bool state;
    int analog;  // -1: digital
    int bus_id;  // Modbus slave, -1 local
};

class waitEventAction : public CtrlAction {
  public:
    waitEventAction(int N, int input, bool state, int timeout, int var, bool no_timeout_error)
        : CtrlAction(N),
          input(input),
          state(state),
          timeout(timeout),
          var(var),
          no_timeout_error(no_timeout_error) {}

    bool execute(QorControl* controller, ActionContext* context) override;
    void dump(DumpText& out) const override;

    int input;  // -1: the start button
    bool state;
    int timeout;  // ms
    int var;      // register 0-15 whose value replaces the time-out, -1 none
    bool no_timeout_error;
};

class spindleAction : public CtrlAction {
  public:
    spindleAction(int N, bool state, bool cw, double speed)
        : CtrlAction(N), state(state), cw(cw), speed(speed) {}

    bool execute(QorControl* controller, ActionContext* context) override;
    void dump(DumpText& out) const override;

    bool state;
    bool cw;
    double speed;  // used when above 0
};

class toolAction : public CtrlAction {
  public:
    toolAction(int N, int state) : CtrlAction(N), state(state) {}

    bool execute(QorControl* controller, ActionContext* context) override;
    void dump(DumpText& out) const override;

    int state;  // 0 off, 1 on, 2 tool per path
};

class selectToolAction : public CtrlAction {
  public:
    selectToolAction(int N, int tool) : CtrlAction(N), tool(tool) {}

    bool execute(QorControl* controller, ActionContext* context) override;
    void draw(ActionContext* context) override;
    void dump(DumpText& out) const override;

    int tool;  // -1 none (warehouse unchanged), 0 unload, 1-5 a holder, 6 and above a warehouse tool
};

class selectHeadAction : public CtrlAction {
  public:
    selectHeadAction(int N, int head_nr) : CtrlAction(N), head_nr(head_nr) {}

    bool execute(QorControl* controller, ActionContext* context) override;
    void dump(DumpText& out) const override;

    int head_nr;  // 2: the second head
};

class delayAction : public CtrlAction {
  public:
    delayAction(int N, int delay, int var) : CtrlAction(N), delay(delay), var(var) {}

    bool execute(QorControl* controller, ActionContext* context) override;
    void dump(DumpText& out) const override;

    int delay;  // ms
    int var;    // register 0-15 whose value replaces the dwell, -1 none
};

class offsetAction : public CtrlAction {
  public:
    // Braces, not parentheses, for ABS: GLib defines a function-like ABS macro.
    offsetAction(int N, const PathPoint& point, int absolute, int CSidx)
        : CtrlAction(N), point(point), ABS{absolute}, CSidx(CSidx) {}

    bool execute(QorControl* controller, ActionContext* context) override;
    void draw(ActionContext* context) override;
    void dump(DumpText& out) const override;

    PathPoint point;  // the offset, or with ABS where the current position is to be
    int ABS;
    int CSidx;  // coordinate system, 0 none
};

class toolCompAction : public CtrlAction {
  public:
    toolCompAction(int N, double side, double lenght, bool disable)
        : CtrlAction(N), side(side), lenght(lenght), disable(disable) {}

    bool execute(QorControl* controller, ActionContext* context) override;
    bool isToolComp() const override { return true; }
    void dump(DumpText& out) const override;

    double side;    // factor of the tool radius: -1, 0 or 1
    double lenght;  // tool length added to Z, mm
    bool disable;
};

class workPlanAction : public CtrlAction {
  public:
    workPlanAction(int N, const WorkFrame& plane) : CtrlAction(N), plane(plane) {}

    bool execute(QorControl* controller, ActionContext* context) override;
    void draw(ActionContext* context) override;
    // An identity plane enables the translation of the moves after it; any other plane takes the
    // delta itself and disables it.
    void translate(const point3d& delta, bool& enabled) override;
    void dump(DumpText& out) const override;

    WorkFrame plane;

  private:
    // The plane becomes the context's, its unset origin and offset taken from the machine position
    // through the plane in force until now; the work offset's X, Y and Z are cleared.
    void takePlane(ActionContext* context, const PathPoint& machine, bool useTcp) const;
};

class kinematicsAction : public CtrlAction {
  public:
    kinematicsAction(int N, int mode, bool alt) : CtrlAction(N), mode(mode), alt(alt) {}

    bool execute(QorControl* controller, ActionContext* context) override;
    void dump(DumpText& out) const override;

    int mode;  // 1 TCP on, 0 off
    bool alt;  // the tool's alternative kinematics file
};

class motionParamsAction : public CtrlAction {
  public:
    motionParamsAction(int N, int wacc, int racc, int ep, int cp, double bmr, double current_limit)
        : CtrlAction(N), wacc(wacc), racc(racc), ep(ep), cp(cp), bmr(bmr), current_limit(current_limit) {}

    bool execute(QorControl* controller, ActionContext* context) override;
    void dump(DumpText& out) const override;

    int wacc, racc;        // working and rapid acceleration times, ms
    int ep, cp;            // edge and curve blend precision
    double bmr;            // curve blend maximum radius, mm
    double current_limit;  // adaptive-feed spindle current, A
};

class fbEncoderAction : public CtrlAction {
  public:
    fbEncoderAction(int N, int axis_nr) : CtrlAction(N), axis_nr(axis_nr) {}

    bool execute(QorControl* controller, ActionContext* context) override;
    void dump(DumpText& out) const override;

    int axis_nr;
};

class adjustmentOffsetAction : public CtrlAction {
  public:
    static constexpr double kMaxZIncrement = 10;  // mm either way

    adjustmentOffsetAction(int N, bool reset_offsets, double z_incr);

    bool execute(QorControl* controller, ActionContext* context) override;
    void dump(DumpText& out) const override;

    bool reset_offsets;
    double z_incr;  // mm
};

class inhibitionModeAction : public CtrlAction {
  public:
    inhibitionModeAction(int N, int dyn_vel, int dyn_int, int pause_act, int clr_adj, int hold)
        : CtrlAction(N),
          dyn_vel(dyn_vel),
          dyn_int(dyn_int),
          pause_act(pause_act),
          clr_adj(clr_adj),
          hold(hold) {}

    bool execute(QorControl* controller, ActionContext* context) override;
    void dump(DumpText& out) const override;

    int dyn_vel, dyn_int, pause_act;  // 1 on, 0 off, -1 unchanged
    int clr_adj;                      // above 0 clears the adjustment offsets
    int hold;                         // 0 or 1 sets the hold mode, others leave it
};

class messageAction : public CtrlAction {
  public:
    static constexpr int kTextSize = 255;  // characters kept

    messageAction(int N, int type, const char* msg);

    bool execute(QorControl* controller, ActionContext* context) override;
    void dump(DumpText& out) const override;

    int type;
    char msg[kTextSize + 1];
};
