/*
 * The 3D view's arithmetic, kept free of GTK, GL and shared state: each result depends on the
 * arguments and constants alone.
 */
#include "app/view_3d_math.h"

#include <algorithm>
#include <climits>
#include <cmath>

double zoomAfterNotch(double zoom, bool up) {
    const double next = up ? zoom / kView3dZoomStep : zoom * kView3dZoomStep;
    return std::clamp(next, kView3dMinZoom, kView3dMaxZoom);
}

int interleaveOf(double value) {
    // NaN fails the comparison and gives 1; 2.9 gives 2.
    return value >= 1 ? int(std::min(value, double(INT_MAX))) : 1;
}

std::optional<DragAngles> dragAngles(double x, double y, int width, int height) {
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    // In an area of 400 by 300 the middle gives 360 and 360, the unturned view, and the top left
    // corner 180 and 180.
    return DragAngles{y * 360 / height + 180, x * 360 / width + 180};
}

double tableDiagonal(const ViewBox& table) {
    const double d = std::sqrt(std::pow(table.maxX - table.minX, 2) + std::pow(table.maxY - table.minY, 2) +
                               std::pow(table.maxZ - table.minZ, 2));
    // Extents that are not finite count as none, so view3dVolume falls back on the limits.
    return std::isfinite(d) ? d : 0;
}

OrthoVolume view3dVolume(const ViewBox& table, const ViewBox& limits, int width, int height) {
    double d = tableDiagonal(table);
    if (d <= 0) {
        d = tableDiagonal(limits);
    }
    // With d = 1000 and 800 by 400 pixels, a is 2: X spans -2000 .. 2000 and Y -1000 .. 1000, the
    // same scale both ways.
    const double a = height > 0 ? double(width) / height : 1;
    return {-d * a, d * a, -d, d, -2 * d, 2 * d};
}

point3d view3dCentre(const ViewBox& view, const std::optional<ViewBox>& job) {
    // The job decides the depth alone; X and Y follow the view.
    const ViewBox& depth = job ? *job : view;
    return {(view.minX + view.maxX) / 2, (view.minY + view.maxY) / 2, (depth.minZ + depth.maxZ) / 2};
}
