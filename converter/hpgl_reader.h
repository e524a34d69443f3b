// The HPGL reader: turns a plot file into converter polylines on g_loose_polylines.
//
// The only place where plotter units (0.025 mm) occur: every point it makes is in millimetres, with
// z 0. It follows PU, PD, PA, PR, SP, PG, IN, AA, AR and CI and ignores everything else.
#pragma once

#include <string>

class VCnvPolyline;

// The points a plot may make in all: a few commands can ask for a whole stroke of points each, so a
// small file could fill any memory. The budget lies far above what real plots make of their bytes.
constexpr long long kHpglPointsPerByte = 100;
constexpr long long kHpglMinPointBudget = 1000000;
constexpr long long kHpglMaxPointBudget = 50000000;
long long cnvHpglPointBudget(long long fileBytes);

// Reads the whole plot at path, appending one line per stroke to g_loose_polylines. A file that
// cannot be opened adds nothing, silently. At the stroke that exhausts the point budget reading
// stops with one warning: that stroke keeps the points that fit, and the lines read stay.
void cnvReadHpglFile(const std::string& path);

// Finishes a stroke: gives it the next g_polyline_counter value as its id, the pen, the tool
// compensation and, when greater than 0, the max speed; closes a line longer than 20 mm whose ends
// lie less than 5 mm apart (but not on each other) with a copy of its first point; appends it to
// g_loose_polylines, which takes it for the rest of the run.
void cnvAddLoosePolyline(VCnvPolyline* line, int pen, double maxSpeed, int toolComp);
