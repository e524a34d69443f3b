// One line of a job in the work area: coloured by its tool, dimmed by its state, wider when it is
// the selection or lies in this head's working area. A joined line shows its spline blends dimmer
// than the lines they join.
#include "config/tool_numbers.h"
#include "jobs/polyline.h"
#include "program/draw_canvas.h"

#include <cmath>

namespace {

constexpr double kBlendZ = -0.005;   // the z that marks a joining blend's points
constexpr double kSamePlace = 1e-6;  // mm, summed over X, Y and Z

struct Look {
    double intensity;
    double width;
    bool emphasised;
};

// The first row that applies: this head's own lines still to cut and the selection stand out.
Look lookOf(const Polyline& line, bool selected) {
    const bool emphasised = selected || (line.in_own_area && !line.done);
    const double intensity = emphasised ? 1 : line.done ? 0.3 : line.disabled ? 0.1 : 0.9;
    return {line.joined ? intensity / 2 : intensity, emphasised ? 2.0 : 1.0, emphasised};
}

// Warehouse tools and contours keep their colour whatever the line's state.
DrawColour colourOf(const Polyline& line, double intensity) {
    const int b = line.toolbox_tool;
    if (b >= kFirstWarehouseTool) {
        return {((b - 5) % 8) / 7.0, (b % 4) / 3.0, double(b % 2)};
    }
    if (line.tool == -1) {
        return {1, 1, 1};
    }
    return headToolColour(line.tool).scaled(intensity);
}

// One strip for each run of two points or more that lies off the blends.
void drawRunsOffBlends(const Polyline& line) {
    int start = 0;
    for (int i = 0; i <= line.n_points; ++i) {
        if (i < line.n_points && line.points[size_t(i)].z != kBlendZ) {
            continue;
        }
        if (i - start >= 2) {
            drawing::lineStrip(i - start, &line.points[size_t(start)]);
        }
        start = i + 1;
    }
}

bool isDot(const Polyline& line) {
    if (line.n_points == 2) {
        const point3d& a = line.points[0];
        const point3d& b = line.points[1];
        return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) < kSamePlace;
    }
    return line.n_points == 1;
}

}  // namespace

void Polyline::draw(bool emphasised) const {
    if (n_points <= 0) {
        return;
    }
    const Look look = lookOf(*this, emphasised);
    drawing::lineWidth(look.width);
    drawing::colour(colourOf(*this, look.intensity));
    drawing::lineStrip(n_points, points.data());
    if (joined) {
        drawing::colour(colourOf(*this, look.intensity * 2));
        drawRunsOffBlends(*this);
    }
    if (isDot(*this)) {
        drawing::pointSize(look.emphasised ? 3 : 1.5);
        drawing::points(1, points.data());
    }
}
