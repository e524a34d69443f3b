// The start's check of the job's box against the machine limits, apart from GTK so that the
// tolerance and the side list can be read in one place.
#pragma once

#include "persistence/point3d.h"

#include <string>

// A box may stand out of the limits by this much (mm) before the start asks.
constexpr double kWorkingAreaTolerance = 0.001;

// The violated sides of the box, in the order "-X", "+X", "-Y", "+Y", "-Z", "+Z"; "" when the box
// counts as inside. With allowZOut the Z sides alone never make it outside, but are named whenever
// another side is out.
std::string outsideWorkingAreaSides(const point3d& boxMin, const point3d& boxMax, const point3d& limitMin,
                                    const point3d& limitMax, bool allowZOut);
