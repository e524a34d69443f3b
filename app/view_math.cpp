#include "app/view_math.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The fields of one axis of a box, so that what holds for X, Y and Z alike is written once.
struct BoxAxis {
    double ViewBox::*min;
    double ViewBox::*max;
};

constexpr BoxAxis kBoxAxes[] = {
    {&ViewBox::minX, &ViewBox::maxX}, {&ViewBox::minY, &ViewBox::maxY}, {&ViewBox::minZ, &ViewBox::maxZ}};

// The conversion of the rulers, which count in points (1/72 inch) whatever unit they show.
constexpr double kPointsPerMillimetre = 72 / 25.4;
constexpr double kMillimetresPerInch = 25.4;
// A ruler's maximum size, in points, is a tenth of its span.
constexpr double kRulerSizeDivisor = 10;
// A collapsed window opens by this share of the view box's size on every side.
constexpr double kCollapsedOpening = 0.25;
// The head's window: this share of the extent on each side, and in X and Y this many units more.
constexpr double kFollowShare = 1.0 / 20;
constexpr double kFollowMargin = 20;

bool isCollapsedBox(const ViewBox& box) {
    double size = 0;
    for (const BoxAxis& axis : kBoxAxes) {
        size += std::fabs(box.*axis.max - box.*axis.min);
    }
    return size < kCollapsedWindowSize;
}

ViewBox openedWindow(const ViewBox& window, const ViewBox& view, const ViewBox& table) {
    if (!isCollapsedBox(window)) {
        return window;
    }
    if (isCollapsedBox(view)) {
        return table;
    }
    ViewBox opened = window;
    for (const BoxAxis& axis : kBoxAxes) {
        const double opening = kCollapsedOpening * (view.*axis.max - view.*axis.min);
        opened.*axis.min -= opening;
        opened.*axis.max += opening;
    }
    return opened;
}

void sortAxis(ViewBox& box, const BoxAxis& axis) {
    if (box.*axis.min > box.*axis.max) {
        std::swap(box.*axis.min, box.*axis.max);
    }
}

// The window's X and Y fitted to height / width: the relatively longer side takes the margin, the
// other side is centred and as long as the aspect asks, plus the margin.
ViewBox fittedView(const ViewBox& window, const ViewBox& table, int width, int height) {
    ViewBox view = window;
    sortAxis(view, kBoxAxes[0]);
    sortAxis(view, kBoxAxes[1]);
    const double aspect = double(height) / double(width);
    const double w = view.maxX - view.minX, h = view.maxY - view.minY;
    if (h > w * aspect) {
        view.minY -= kViewMargin;
        view.maxY += kViewMargin;
        const double centre = (view.minX + view.maxX) / 2, half = h / (2 * aspect);
        view.minX = centre - half - kViewMargin;
        view.maxX = centre + half + kViewMargin;
    } else {
        view.minX -= kViewMargin;
        view.maxX += kViewMargin;
        const double centre = (view.minY + view.maxY) / 2, half = (view.maxX - view.minX) * aspect * 0.5;
        view.minY = centre - half - kViewMargin;
        view.maxY = centre + half + kViewMargin;
    }
    view.minZ = table.minZ - kViewDepthMargin;
    view.maxZ = table.maxZ + kViewDepthMargin;
    return view;
}

void keepWithinTableXY(ViewBox& window, const ViewBox& table) {
    window.minX = std::max(window.minX, table.minX);
    window.minY = std::max(window.minY, table.minY);
    window.maxX = std::min(window.maxX, table.maxX);
    window.maxY = std::min(window.maxY, table.maxY);
}

RulerRange rulerRange(double lower, double upper, double span) {
    return {lower * kPointsPerMillimetre, upper * kPointsPerMillimetre,
            span * kPointsPerMillimetre / kRulerSizeDivisor};
}

}  // namespace

ViewBox boxOf(const point3d& minimum, const point3d& maximum) {
    return {minimum.x, minimum.y, minimum.z, maximum.x, maximum.y, maximum.z};
}

ViewBox widenedBox(const ViewBox& box, double margin) {
    ViewBox widened = box;
    for (const BoxAxis& axis : kBoxAxes) {
        widened.*axis.min -= margin;
        widened.*axis.max += margin;
    }
    return widened;
}

ViewState reshapedView(const ViewState& state, const ViewBox& table, int width, int height) {
    const ViewBox window = openedWindow(state.window, state.view, table);
    return {window, fittedView(window, table, width, height)};
}

ViewBox zoomedOutWindow(const ViewBox& window, const ViewBox& table) {
    // Sorted first: a zoom window dragged leftwards or downwards leaves its corners the other way
    // round, and growing such a window would shrink it to its centre.
    ViewBox zoomed = window;
    for (const BoxAxis& axis : kBoxAxes) {
        sortAxis(zoomed, axis);
        const double half = (zoomed.*axis.max - zoomed.*axis.min) * 0.5;
        zoomed.*axis.min -= half;
        zoomed.*axis.max += half;
    }
    keepWithinTableXY(zoomed, table);
    return zoomed;
}

ViewBox loadedJobWindow(const ViewBox& table, const std::optional<ViewBox>& job) {
    if (!job) {
        return table;
    }
    ViewBox window = widenedBox(*job, kProgramExtentsMargin);
    window.minZ = table.minZ;
    window.maxZ = table.maxZ;
    return window;
}

ViewBox programExtentsWindow(const ViewBox& table, const std::optional<ViewBox>& job) {
    ViewBox window = loadedJobWindow(table, job);
    keepWithinTableXY(window, table);
    return window;
}

ViewBox followHeadWindow(const point3d& head, const ViewBox& extent) {
    const double dx = (extent.maxX - extent.minX) * kFollowShare + kFollowMargin;
    const double dy = (extent.maxY - extent.minY) * kFollowShare + kFollowMargin;
    const double dz = (extent.maxZ - extent.minZ) * kFollowShare;
    return {head.x - dx, head.y - dy, head.z - dz, head.x + dx, head.y + dy, head.z + dz};
}

RulerSettings rulerSettings(const ViewBox& view, double length_units, bool rotate_view) {
    const double width = view.maxX - view.minX, height = view.maxY - view.minY;
    RulerSettings rulers{length_units == kMillimetresPerInch, rulerRange(view.minX, view.maxX, width),
                         rulerRange(view.maxY, view.minY, height)};
    if (rotate_view) {
        std::swap(rulers.horizontal.lower, rulers.horizontal.upper);
        std::swap(rulers.vertical.lower, rulers.vertical.upper);
    }
    return rulers;
}

OrthoVolume orthoVolumeOf(const ViewBox& view) {
    return {
        view.minX, view.maxX, view.minY, view.maxY, kCanvasMargin - view.minZ, -(view.maxZ + kCanvasMargin)};
}

bool isUsableVolume(const OrthoVolume& v) {
    const double values[] = {v.left, v.right, v.bottom, v.top, v.nearZ, v.farZ};
    for (double value : values) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return v.left != v.right && v.bottom != v.top && v.nearZ != v.farZ;
}
