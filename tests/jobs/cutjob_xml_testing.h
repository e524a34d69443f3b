// Small helpers of the cut-job reader tests: documents as text, the lines a job ends up with.
#pragma once

#include "jobs/job.h"

#include <string>
#include <vector>

namespace cutjobtest {

using Points = std::vector<point3d>;

// A cut-job document around the given children of its root.
inline std::string cutfile(const std::string& children, const std::string& rootAttributes = "") {
    return "<?xml version=\"1.0\"?>\n<cutfile" + rootAttributes + ">" + children + "</cutfile>\n";
}

inline bool readText(Job& job, const std::string& text) {
    return job.readCutJobXmlBuffer(text.data(), text.size());
}

inline Points pointsOf(const Polyline& polyline) {
    return Points(polyline.points.begin(), polyline.points.begin() + polyline.n_points);
}

inline bool samePoint(const point3d& a, const point3d& b, double tolerance = 1e-9) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
           std::abs(a.z - b.z) <= tolerance;
}

}  // namespace cutjobtest
