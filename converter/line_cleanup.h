// The passes that turn the loose strokes of g_loose_polylines into clean lines before parts are
// built: joining, spur splitting, closing and orienting, and the shrunk working copies. Lengths in
// millimetres, distances in the plane.
#pragma once

// How far apart the ends of strokes may lie and still be joined, in millimetres.
constexpr double kCnvJoinTolerance = 0.5;

// One joining pass: every line in turn is joined to the first line before it, walking from the line
// that took the last partner, that accepts it (VCnvPolyline::joinWith); absorbed lines are deleted.
// With keep_entry_point a line that joins have closed starts again at the vertex nearest its old
// start. True when anything joined; repeat until nothing does.
bool cnvJoinPolylines(double tolerance);

// Cuts out-and-back spikes (tip more than 0.5 past a base that the line comes back to within 0.1)
// out of lines of 4 or more points: the tip moves onto the base, and a two-point line from at least
// 5 before the tip to the tip, with the source's pen, id and cut values, is appended to the list.
void cnvSplitOffSpurs();

// Closes open lines whose ends lie at most 3 apart around an area of at least 100, mends the notches
// of closed lines where strokes met (ring_notches.h, steps no longer than joining bridges), then
// turns every closed line clockwise.
void cnvCloseAndOrient();

// Gives every line its shrunk copy: rings of some area 0.5 inside, open lines 0.5 shorter at each
// end. The copies live until the lines are freed.
void cnvBuildShrunkCopies();
