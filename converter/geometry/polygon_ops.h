// In-place clean-ups of point sequences: thinning, smoothing, untangling and lengthening.
//
// A sequence is an int count, passed by reference where it can change, and a caller-owned array.
// The operations compact the array from the front and store the new count; they never allocate or
// grow the array, and leave the slots past the new count as they were. The first point stays in
// place unless an operation says otherwise. Two points coincide as in converter/tolerance.h.
#pragma once

#include "persistence/point3d.h"

// Drops every point closer than minDistance (3-D) to the last point kept; the first point is always
// kept. Closed: first drops trailing points within minDistance of the first point, down to one.
void cnvRemoveNearPoints(int& count, point3d* points, bool closed, double minDistance);

// Drops middle points that add no shape: those a hair's breadth before their successor, and those
// whose turn is gentler than the squared-cosine limit while every point skipped since the last
// kept one stays within minDistance of the chord to the next point. Segments longer than
// maxSegmentLength and reversals keep their corner. Distances are 3-D and compared squared.
// Three collinear points with distinct ends lose their middle point.
void cnvSimplifyPoints(int& count, point3d* points, double minDistance, double squaredCosineLimit,
                       double maxSegmentLength);

// Removes one-point spikes: a point whose neighbours lie within length of each other (plane
// distance) and which stands at least three times that far from its successor. Closed sequences
// also lose a trailing repeat of the first point and a spike that wraps round the start or end.
void cnvLowPassFilter(int& count, point3d* points, double length, bool closed);

// Repeatedly finds the first pair of non-adjacent segments that meet and cuts the loop between
// them: out of the sequence, or, when keepLargerLoop is set and the loop is at least as long as the
// rest (plane lengths), keeps only the loop, starting at the meeting point.
void cnvRemoveLoops(int& count, point3d* points, bool keepLargerLoop);

// Reduces the sequence to its first loop, closed by the meeting point, and answers true. Without a
// loop it changes nothing and answers whether the ends lie closer than tolerance (plane distance).
// Fewer than 4 points: false.
bool cnvCutToFirstLoop(int& count, point3d* points, double tolerance);

// Moves the first point length further out along the first segment and, from three points on, the
// last point along the last segment. A zero-length end segment leaves its end where it is.
void cnvExtendEnds(double length, int count, point3d* points);
