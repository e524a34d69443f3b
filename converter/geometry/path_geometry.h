// The four path-geometry functions live in geometry/ now; include "geometry/polyline_geometry.h".
#pragma once

#include "geometry/polyline_geometry.h"
