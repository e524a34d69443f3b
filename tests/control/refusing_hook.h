// A controller hook that refuses every move it is offered, for the tests of what a refusal leaves.
#pragma once

#include "persistence/point3d.h"

inline bool refusingHook(int, const point3d*, const void*, int, bool, int, const point3d*) {
    return false;
}
