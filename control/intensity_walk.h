// The tick values of a line whose tool intensity changes along it (raster and scan lines): the walk
// asks for one value per output tick, in order, and hands it to the output with the tick. Beside
// them, the trims of a run before or after such a line that bends towards it.
#pragma once

class QorControl;
struct LinePlan;

class IntensityTicks {
  public:
    virtual ~IntensityTicks() = default;
    // The value of the tick that lies intoSegment (mm) past the point before segmentEnd, step (mm)
    // after the previous tick.
    virtual double next(int segmentEnd, double intoSegment, double step) = 0;
};

// Lowers the planned speeds of the points first..last, each a bend between the pieces on either side
// of it, so that a tick turning the bend changes no axis's velocity beyond its limit on top of the
// walk guard's change of speed: a rise on a run that gathers speed, a fall on one that brakes. The
// guard must be set. Only the points' speeds change, so the neighbours of the range keep theirs.
void limitBendSpeeds(const QorControl& c, LinePlan& plan, int first, int last, bool speedingUp);

// Keeps the planned speeds of first..last to the walk guard's change of speed, counted from the run's
// resting end: rising from point first - 1 on a run that gathers speed, falling towards point
// last + 1 on one that brakes, so the bends' allowance holds. False when the line's point beyond
// the run (last + 1, or first - 1 when braking) cannot keep its speed at that rate.
bool holdToGuardRate(LinePlan& plan, int first, int last, bool speedingUp);

// Keeps every point's planned speed, the start point's too, to the walk guard's fall, braking towards
// the line's end, counted in whole ticks. The walk takes a falling planned speed as it comes, and below
// the torque table's first row the look-ahead gains speed linearly in distance, faster than a constant
// braking between the points allows; a feed below the start speed brakes from the start.
void holdBrakingToGuardRate(LinePlan& plan);
