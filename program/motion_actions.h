// The actions that move the machine: paths, single moves, homing, probing and tool measuring.
#pragma once

#include "geometry/path_point.h"
#include "program/ctrl_action.h"

#include <memory>

class movePathAction : public CtrlAction {
  public:
    // Copies the points; each point's block number is raised to at least the one before it.
    movePathAction(int N, const PathPoint* points, int count);

    bool execute(QorControl* controller, ActionContext* context) override;
    void draw(ActionContext* context) override;
    double distanceXY(const point3d& p) const override;
    bool isInsideRect(const ActionBox& box, bool all) const override;
    double progressLength() const override { return perim; }
    void translate(const point3d& delta, bool& enabled) override;
    bool containsBlock(int n) const override;
    void dump() const override;

    int npts;
    std::unique_ptr<PathPoint[]> pts;  // program coordinates
    double perim = 0;                  // 3-D length, mm
    double EV[3] = {0, 0, 0};          // escape vector
    int dsn = -1;                      // index in the program's preview, -1 until drawn
};

class moveToAction : public CtrlAction {
  public:
    moveToAction(int N, const PathPoint& loc, double speed, bool trunc, bool skip_dh)
        : CtrlAction(N), loc(loc), speed(speed), trunc(trunc), skip_dh(skip_dh) {}

    bool execute(QorControl* controller, ActionContext* context) override;
    void draw(ActionContext* context) override;
    void translate(const point3d& delta, bool& enabled) override;
    bool isMoveTo() const override { return true; }
    void dump() const override;

    PathPoint loc;  // unset axes NaN
    double speed;   // mm/s
    bool trunc;     // stop five tool radii short of the target
    bool skip_dh;   // without TCP kinematics
};

class probeAction : public CtrlAction {
  public:
    probeAction(int N, const PathPoint& loc, int appr_in, int finetune_in)
        : CtrlAction(N), loc(loc), appr_in(appr_in), finetune_in(finetune_in) {}

    bool execute(QorControl* controller, ActionContext* context) override;
    void draw(ActionContext* context) override;
    void translate(const point3d& delta, bool& enabled) override;
    void dump() const override;

    PathPoint loc;
    int appr_in;      // approach input
    int finetune_in;  // fine-tune input
};

class moveHomeAction : public CtrlAction {
  public:
    moveHomeAction(int N, int axis_nr) : CtrlAction(N), axis_nr(axis_nr) {}

    bool execute(QorControl* controller, ActionContext* context) override;
    void draw(ActionContext* context) override;
    void dump() const override;

    int axis_nr;  // 1 to 6 (X Y Z A B C); any other value homes all axes
};

class measureToolAction : public CtrlAction {
  public:
    measureToolAction(int N, bool measure_radius) : CtrlAction(N), measure_radius(measure_radius) {}

    bool execute(QorControl* controller, ActionContext* context) override;
    void dump() const override;

    bool measure_radius;  // false: the length
};
