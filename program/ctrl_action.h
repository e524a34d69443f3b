// The actions a CNC program is compiled into. The reader turns each line into zero or more actions;
// the run loop executes them in order on the controller and the draw pass simulates them. The
// virtual operations keep one order in every class: reset, execute, draw, the queries, translate and
// the dump line.
#pragma once

#include "persistence/point3d.h"

class ActionContext;
class DumpText;
class QorControl;

// Two corners of a box; only X and Y are compared.
struct ActionBox {
    point3d min;
    point3d max;
};

class CtrlAction {
  public:
    explicit CtrlAction(int N) : N(N) {}
    CtrlAction(const CtrlAction&) = delete;
    CtrlAction& operator=(const CtrlAction&) = delete;

    virtual ~CtrlAction() = default;
    // Before a run from the beginning (full) and on the actions a jump passes over.
    virtual void reset(bool full);
    // true stops the run; a stop after an abort action is the program's normal end.
    virtual bool execute(QorControl* controller, ActionContext* context) = 0;
    // Draws the action with a context of the draw pass; never touches the controller.
    virtual void draw(ActionContext* context);
    virtual double distanceXY(const point3d& p) const;
    virtual bool isInsideRect(const ActionBox& box, bool all) const;
    virtual bool isAbort() const;
    // What the action adds to the job progress.
    virtual double progressLength() const;
    // Moves the action by delta on the table; enabled is shared by the whole list (a workplane
    // switches it).
    virtual void translate(const point3d& delta, bool& enabled);
    virtual bool isMoveTo() const;
    virtual bool isToolComp() const;
    virtual bool containsBlock(int n) const;
    // The action's dump line (a path adds a line for each point).
    virtual void dump(DumpText& out) const;

    int N;              // block number of the line the action came from
    bool done = false;  // executed or passed over in the current run

  protected:
    // What an execute that is not built yet does: the action counts as done, the run goes on.
    bool passOver();
};

// An action that can send the run loop to another line.
class BranchAction : public CtrlAction {
  public:
    BranchAction(int N, int L_block_nr) : CtrlAction(N), L_block_nr(L_block_nr) {}

    int L_block_nr;                // block number of the label line, -1 none
    CtrlAction* target = nullptr;  // first action of that line once resolved; not owned
};

// The nesting the flow-control actions keep while a program runs, shown in the dump lines: the level
// of nested subprograms and the depth of the subroutine return stack.
extern int g_subprogram_level;
extern int g_subroutine_level;
