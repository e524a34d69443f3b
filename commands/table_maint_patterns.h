// The two table-maintenance patterns as pure generators: the suction-hole grid and the surfacing of the
// table. Each hands out one move at a time (point and speed), never a list of the whole table, so a
// spacing of a nanometre over a large table costs no memory; the worker moves to each and looks for a
// stop after it. Lengths in mm, speeds in mm/s.
//
// The table surface Z0 is the Z of the default work origin; the direction d is +1 when Z0 lies at or
// above the home Z, else -1, so cuts go away from the home side (Z0 + d x depth) and the safe height
// lies the clearance on the home side (Z0 - d x clearance).
#pragma once

#include "persistence/point3d.h"

#include <cstdint>

struct QorControlPrefs;

// What both patterns take from the preferences.
struct TableFrame {
    point3d min;   // limit_min: the XY range worked
    point3d max;   // limit_max
    point3d home;  // home_pos: where both patterns end
    double z0 = 0;
    double direction = 1;
    double safeZ = 0;
};

TableFrame tableFrame(const QorControlPrefs& prefs);

struct TableMove {
    point3d point;
    double speed = 0;
};

// The drilling parameters as the worker receives them, converted: mm, mm/s, whole passes.
struct DrillRequest {
    double spacing = 0;
    double depth = 0;
    double margin = 0;
    double speed = 0;
    double passes = 1;
};

// The surfacing parameters: depth 0 or below mills continuously at |depth|, above 0 line by line.
struct EqualizeRequest {
    double spacing = 0;
    double depth = 0;
    double speed = 0;
};

// The operator's answers (display units and m/min) converted, passes truncated and at least 1; false
// when the command must refuse them: a number that is not finite, a speed outside 0..25000 mm/s
// (1500 m/min), a drilling spacing below 1 mm or margin below 0, an equalizing spacing of 0 or below.
bool drillRequestFrom(double spacing, double depth, double margin, double speedPerMinute, double passes,
                      double lengthUnits, DrillRequest& request);
bool equalizeRequestFrom(double spacing, double depth, double speedPerMinute, double lengthUnits,
                         EqualizeRequest& request);

class TablePattern {
  public:
    virtual ~TablePattern() = default;
    // The next move; false once the pattern has ended.
    virtual bool next(TableMove& move) = 0;
};

// Column by column from the margin, rising Y in each, every hole drilled in passes (each from the depth
// reached at the rapid speed, one part deeper at the request's speed, back to the safe Z), then home.
class DrillPattern : public TablePattern {
  public:
    DrillPattern(const DrillRequest& request, const TableFrame& frame);
    bool next(TableMove& move) override;

  private:
    double holeX() const;
    double holeY() const;
    bool holeInside() const;
    double depthZ(double pass) const;
    void nextHole();

    DrillRequest request_;
    TableFrame frame_;
    // Positions come from whole counts (start + i x spacing), so a step too small to change a sum
    // still reaches the end.
    uint64_t column_ = 0;
    uint64_t row_ = 0;
    double pass_ = 0;
    int step_ = 0;  // within a hole: 0 to the safe Z, then per pass 1 down, 2 drill, 3 up
    bool done_ = false;
};

// Lines along Y at X from limit_min.x in steps of the spacing, no margin; then the lift where the tool
// stands and home. from: where the head stands when the work begins (the lift's X, Y when no line fits).
class EqualizePattern : public TablePattern {
  public:
    EqualizePattern(const EqualizeRequest& request, const TableFrame& frame, const point3d& from);
    bool next(TableMove& move) override;

  private:
    double lineX() const;
    bool lineInside() const;
    bool continuous() const { return request_.depth <= 0; }
    // The move of the current line's step, and how many steps a line has.
    TableMove lineMove() const;
    int lineSteps() const { return continuous() ? 2 : 4; }
    bool emit(const TableMove& move, TableMove& out);

    EqualizeRequest request_;
    TableFrame frame_;
    double cutZ_;
    point3d last_;  // where the tool stands after the moves handed out
    enum class Stage { Approach, Lines, Lift, Home, Done } stage_ = Stage::Approach;
    uint64_t line_ = 0;
    int step_ = 0;
};
