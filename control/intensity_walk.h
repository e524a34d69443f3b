// The tick values of a line whose tool intensity changes along it (raster and scan lines): the walk
// asks for one value per output tick, in order, and hands it to the output with the tick.
#pragma once

class IntensityTicks {
  public:
    virtual ~IntensityTicks() = default;
    // The value of the tick that lies intoSegment (mm) past the point before segmentEnd, step (mm)
    // after the previous tick.
    virtual double next(int segmentEnd, double intoSegment, double step) = 0;
};
