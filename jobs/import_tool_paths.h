// The pen-to-tool conversion of imported drawings: what each active row of the table makes of one
// drawn line.
#pragma once

#include <optional>

#include "config/import_tool_table.h"
#include "config/qorcontrol_prefs.h"
#include "jobs/polyline_array.h"

// The cut lines the table makes of one line of a pen: a polyline for every active row that takes the
// pen, in row order, each preceded by its hatch lines when the row fills closed outlines. Pens 1 to
// 19 are taken as they are, every other pen counts as pen 1; a row for pen 0 takes a line only when
// no earlier row did. The array is one array shared by every call, emptied at each: the polylines
// in it are the caller's, to be taken out before the next call (one thread at a time).
PolylineArray& toolPathsFor(const ImportToolTable& table, int pen, const Polyline& line);

// A copy of the table of prefs when imports use it (import_tool_table_enabled), its depth scale set
// for the machine's Z direction: -1 when home lies above the default work origin, else +1. None
// otherwise. The copy is the caller's, so a publish during the load neither frees nor changes it.
std::optional<ImportToolTable> importToolTableInUse(const QorControlPrefs& prefs);

// The origin of the default work coordinate system of prefs, which imported drawings are moved by.
const point3d& defaultWorkOrigin(const QorControlPrefs& prefs);
