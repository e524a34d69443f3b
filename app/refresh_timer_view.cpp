/*
 * Calculates on values alone and leaves its inputs unchanged, so the caller applies the result; an
 * empty result means the view stays as it is.
 */
#include "app/refresh_timer_view.h"

namespace {

constexpr double kRulerPointsPerMm = 72 / 25.4;

bool followOutside(double value, double minimum, double maximum) {
    // A head exactly on an edge counts as inside.
    return value < minimum || value > maximum;
}

}  // namespace

std::optional<ViewBox> viewBoxFollowingHead(const ViewBox& view, const ViewBox& table, double headX,
                                            double headY, double headZ) {
    if (headX < table.minX || headY < table.minY || headZ < table.minZ) {
        return std::nullopt;
    }
    if (!followOutside(headX, view.minX, view.maxX) && !followOutside(headY, view.minY, view.maxY)) {
        return std::nullopt;
    }
    ViewBox moved = view;
    // Both edges shift by the same amount, which keeps the size: for a view from 0 to 100 and the
    // head at X 130, dx is 130 - 50 = 80 and the view becomes 80 to 180.
    const double dx = headX - (view.minX + view.maxX) / 2, dy = headY - (view.minY + view.maxY) / 2;
    moved.minX += dx;
    moved.maxX += dx;
    moved.minY += dy;
    moved.maxY += dy;
    return moved;
}

RulerMarks rulerMarks(const ViewBox& view, bool rotateView, double headX, double headY) {
    // The projection's own ranges, so the refresh and a reshape never set the rulers apart.
    const RulerSettings rulers = rulerSettings(view, 0, rotateView);
    return {rulers.horizontal, rulers.vertical, headX * kRulerPointsPerMm, headY * kRulerPointsPerMm};
}
