// The pen-to-tool conversion of imported drawings: what each active row of the table makes of one
// drawn line.
#pragma once

#include "config/import_tool_table.h"
#include "jobs/polyline_array.h"

// The cut lines the table makes of one line of a pen: a polyline for every active row that takes the
// pen, in row order, each preceded by its hatch lines when the row fills closed outlines. Pens 1 to
// 19 are taken as they are, every other pen counts as pen 1; a row for pen 0 takes a line only when
// no earlier row did. The array is one array shared by every call, emptied at each: the polylines
// in it are the caller's, to be taken out before the next call (one thread at a time).
PolylineArray& toolPathsFor(const ImportToolTable& table, int pen, const Polyline& line);

// The preferences' table when imports use it (import_tool_table_enabled), its depth scale set for
// the machine's Z direction: -1 when home lies above the default work origin, else +1. None
// otherwise.
ImportToolTable* importToolTableInUse();

// The origin of the default work coordinate system, which imported drawings are moved by.
point3d defaultWorkOrigin();
