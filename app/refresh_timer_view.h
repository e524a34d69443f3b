// The work-area view during a run, as pure functions of the head's position: the view box moved to
// keep the head in sight, and the rulers with the head's mark.
#pragma once

#include "app/view_box.h"
#include "app/view_math.h"

#include <optional>

// The view box centred in X and Y on the head (Z and the box's size kept), when the head stands
// within the table's lower limits and outside the box in X or Y; none when the box already shows it.
std::optional<ViewBox> viewBoxFollowingHead(const ViewBox& view, const ViewBox& table, double headX,
                                            double headY, double headZ);

struct RulerMarks {
    RulerRange horizontal, vertical;
    double horizontalPosition, verticalPosition;  // the head's X and Y, points
};
// The rulers of the view box as the projection sets them, with the head's X and Y marked.
RulerMarks rulerMarks(const ViewBox& view, bool rotateView, double headX, double headY);
