// Frasle cutting: cuts along the material's feed must never start at its lowest or highest edge. Only
// lines of pens 1 to 5 stay; closed lines fall apart into their sides, and near-vertical lines that
// start within 100 of a limit are turned, halved or shortened so that they end there instead.
#pragma once

#include <vector>

#include "converter/cnv_globals.h"

// Appends to out what becomes of the line: nothing, the line (perhaps reversed or shortened) or
// pieces with its attributes; lines shorter than 1e-6 are left out. May change the line's points.
// Every line left out, the given one included, is added to dropped when it is given, for the caller
// to free. Writes "avoidStartOnLimits 2" when a polyline loses its first segment.
void avoidStartOnLimits(VCnvPolyline* line, double yLo, double yHi, col_list<VCnvPolyline>* out,
                        std::vector<VCnvPolyline*>* dropped = nullptr);

// The frasle step over every part, with the lowest and highest y of all parts as limits; then flat
// open lines run toward smaller x. The lines a part loses are freed, unless an orphan list still
// holds them, and an outline that was freed leaves its part's outline empty.
void cnvFrasleParts(col_list<CnvPart>& parts);
