// Shapes a new user's programs would draw, made from fixed seeds so that every run sees the same:
// polylines with sharp and obtuse turns, hairpins 0.1-2 mm wide, runs of 0.01 mm segments, circles
// and arcs of radius 0.5-500 mm in fine chords, each with a feed of 0.5-2000 mm/s.
#pragma once

#include "persistence/point3d.h"

#include <string>
#include <vector>

namespace shapes {

struct Shape {
    std::string name;
    std::vector<point3d> points;  // from the start point on
    double feed;                  // mm/s
    bool curve;                   // chords of a circle or an arc, not corners
};

// Beside these, at high feed: polylines of 10-21 legs with 4-13 sharp turns at 2000 mm/s, and square
// hairpins 0.6-1.9 mm wide at 630-2000 mm/s.
enum class Kind { Polyline, Hairpin, FineRun, Arc, SharpPolyline, NarrowHairpin };

// count shapes of one kind from seed, starting at start. Each is short enough at its feed that its
// run takes about a second or less.
std::vector<Shape> generate(Kind kind, unsigned seed, int count, const point3d& start);
// A circle of radius r in chords of at most the given angle (degrees), from start round a centre to
// its left.
std::vector<point3d> circle(const point3d& start, double radius, double chordDegrees);

}  // namespace shapes
