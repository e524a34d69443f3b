// The orders of a cut list: each comparator answers the difference of the first key that differs.
#pragma once

#include "jobs/polyline.h"

// Cut phase, head tool, warehouse tool, id: all ascending.
int comparePhaseToolAsc(const Polyline* a, const Polyline* b);
// Cut phase ascending, then the tools descending, then id ascending.
int comparePhaseToolDesc(const Polyline* a, const Polyline* b);
// Cut phase, then id.
int comparePhase(const Polyline* a, const Polyline* b);
// The comparator chosen by the tool_order preference: 1 ascending tools, 2 descending, else none.
int (*comparatorForToolOrder(int toolOrder))(const Polyline*, const Polyline*);
