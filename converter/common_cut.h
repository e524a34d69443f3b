// The common cut: a border that neighbouring parts of one pen share is cut once. Pen by pen, each
// part's outline loses the long stretches along which it runs on top of the outline of a part before
// it, or of what remains of one; the part keeps a whole pen-0 copy of its outline as `outline`.
#pragma once

#include "converter/cnv_globals.h"
#include "converter/geometry/boxed_point_list.h"

// The first and the last pen compared, and the shortest stretch taken out.
constexpr int kCommonCutFirstPen = 1;
constexpr int kCommonCutLastPen = 15;
constexpr double kCommonCutMinLength = 50;
// Below this the walk along an outline would take more samples than any drawing needs.
constexpr double kCommonCutLeastTolerance = 0.01;

// Runs over g_cnv_parts with common_cut_tol of g_cnv_prefs; nothing happens unless it is above 0.
// Every part gets its outline copy; true when any outline was cut.
bool cnvCommonCutParts();
// Appends a pen-0 copy of the part's outline, marked `out`, to its lines and makes it the outline.
void cnvPrepareCommonCut(CnvPart& part);
// One pen over every part from the first; true when any part's outline was cut.
bool cnvCommonCutPass(int pen, double tol, double minLength);
// Examines the part's lines of the pen that are marked `out`, against references, which receives
// each examined line whole or the pieces that remain of it. A cut line is replaced by its pieces,
// appended with the pen and `out` clear. True when a line was cut.
bool cnvCommonCutPart(CnvPart& part, int pen, double tol, double minLength,
                      col_list<BoxedPointList>& references);
// Every orphan line becomes a part of its own, at the end of g_cnv_parts, without an outline.
void cnvOrphanLinesToParts();
