// The actions that move the machine: paths, single moves, homing, probing and tool measuring.
#pragma once

#include "geometry/path_point.h"
#include "geometry/point_list.h"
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
    void dump(DumpText& out) const override;

    int npts;
    std::unique_ptr<PathPoint[]> pts;  // program coordinates
    double perim = 0;                  // 3-D length, mm
    double EV[3] = {0, 0, 0};          // escape vector
    int dsn = -1;                      // index in the program's preview, -1 until drawn

    // The run-time tool-radius compensation of a machine path, in place: the path is thinned to the
    // tolerance below, its plunges are set apart and it is offset by -radius.
    static void offsetPath(double radius, PointList& list);
    // The thinning tolerance of offsetPath: it grows with the radius, within one to five times the
    // filter precision.
    static double offsetTolerance(double radius);
    // A worn tool cuts narrower: each point moves sideways, against the radius's side, by the erosion
    // (mm per metre) times the length cut up to it, so the worn tool keeps to the contour. Z is kept.
    static void applyWearCompensation(double radius, double erosion, PointList& list);
};

// The segment start k (from start on, among the segments that begin on a point of the block) whose
// segment passes nearest to p; the first on ties, start when no segment begins on the block.
int findTcpRestartPoint(int block, const point3d& p, int start, int count, const PathPoint* points);

class moveToAction : public CtrlAction {
  public:
    moveToAction(int N, const PathPoint& loc, double speed, bool trunc, bool skip_dh)
        : CtrlAction(N), loc(loc), speed(speed), trunc(trunc), skip_dh(skip_dh) {}

    bool execute(QorControl* controller, ActionContext* context) override;
    void draw(ActionContext* context) override;
    void translate(const point3d& delta, bool& enabled) override;
    bool isMoveTo() const override { return true; }
    void dump(DumpText& out) const override;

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
    void dump(DumpText& out) const override;

    PathPoint loc;
    int appr_in;      // approach input
    int finetune_in;  // fine-tune input
};

class moveHomeAction : public CtrlAction {
  public:
    moveHomeAction(int N, int axis_nr) : CtrlAction(N), axis_nr(axis_nr) {}

    bool execute(QorControl* controller, ActionContext* context) override;
    void draw(ActionContext* context) override;
    void dump(DumpText& out) const override;

    int axis_nr;  // 1 to 6 (X Y Z A B C); any other value homes all axes
};

class measureToolAction : public CtrlAction {
  public:
    measureToolAction(int N, bool measure_radius) : CtrlAction(N), measure_radius(measure_radius) {}

    bool execute(QorControl* controller, ActionContext* context) override;
    void dump(DumpText& out) const override;

    bool measure_radius;  // false: the length
};
