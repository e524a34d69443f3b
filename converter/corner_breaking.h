// Corner breaking: every stroke cut into pieces that run from one corner to the next. A vertex is a
// corner when the direction turns there by 0.5 to 179.5 degrees (z counts in the turn) and one of
// its two segments is longer than 1; a line that doubles back on itself does not turn.
#pragma once

#include "converter/cnv_globals.h"

// Replaces each line of the list, from its cursor, by its pieces followed by the line itself, with
// pen 0 when it was broken. The cursor ends on the first line.
void cnvBreakPolylines(col_list<VCnvPolyline>& lines);
