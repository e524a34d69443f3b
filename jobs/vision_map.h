// VisionCorrectionMap: a piecewise bilinear map from where a job's registration targets should be
// (nominal) to where the vision system found them (measured). Targets are grouped four at a time
// into quadrilaterals; a point is mapped through the quad that holds it, or the one whose edge is
// nearest, from the quad's nominal corners to its measured corners. Units: mm.
#pragma once

#include "persistence/point3d.h"

#include <cstddef>
#include <vector>

struct VisionQuad {
    // Corners counter-clockwise from the lower left: lower left, lower right, upper right, upper left.
    point3d nominal[4];
    point3d measured[4];  // the same targets' measured positions
    double area = 0;      // of the nominal corners, positive
    double meanWidth = 1e-6;
    double meanHeight = 1e-6;
    double widthRatio = 0.25;   // lower width over upper width, or its inverse: at most 1
    double heightRatio = 0.25;  // left height over right height, likewise
    double s = 0.5;             // the last solved parameters: each solve starts from them
    double t = 0.5;
    bool wellFormed = false;  // fills more than 3/4 of its bounding rectangle

    // The quad of four targets, its corners ordered and measured.
    VisionQuad(const point3d nominalTargets[4], const point3d measuredTargets[4]);

    point3d nominalPoint(double s, double t) const;
    point3d measuredPoint(double s, double t) const;
    // Finds (s, t) whose nominal point is p, within 1e-4 in X and Y, in at most 100 passes; points
    // outside the quad are extrapolated.
    void solveParameters(const point3d& p);
    bool contains(const point3d& p) const;
    // The smallest X-Y distance from p to one of the quad's edges.
    double edgeDistance(const point3d& p) const;
    // The nominal outline as G-code, to the standard output.
    void printGcode() const;
};

class VisionCorrectionMap {
  public:
    // Warns on the standard error stream of every target that no quad uses.
    VisionCorrectionMap(int count, const point3d* nominalPoints, const point3d* offsets);

    // p mapped in X and Y, its Z kept; unchanged when there is no quad.
    point3d correctPoint(const point3d& p);
    void correctPoints(int count, point3d* points);

    const std::vector<VisionQuad>& quads() const { return quads_; }

  private:
    void buildQuads();
    VisionQuad& selectQuad(const point3d& p);

    std::vector<point3d> nominal_;
    std::vector<point3d> measured_;
    std::vector<VisionQuad> quads_;  // ascending by area
    size_t current_ = 0;
};
