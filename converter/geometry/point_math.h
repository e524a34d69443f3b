// The converter's geometry uses the shared point arithmetic of geometry/.
#pragma once

#include "geometry/point_math.h"
