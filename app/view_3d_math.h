// The 3D view's arithmetic, free of GTK and GL: the wheel's zoom step, the angles a drag sets, the
// drawing step, the projection's volume and the centre the view turns about. Lengths are table
// millimetres, angles degrees, pointer positions pixels.
#pragma once

#include "app/view_box.h"
#include "app/view_math.h"

#include <optional>

constexpr double kView3dStartZoom = 2;
constexpr double kView3dMinZoom = 0.2;
constexpr double kView3dMaxZoom = 200;
// One wheel notch scales by this.
constexpr double kView3dZoomStep = 1.1;

// The zoom after one wheel notch: up zooms out, any other direction in; held within the limits.
double zoomAfterNotch(double zoom, bool up);

// The spin button's value as a drawing step: its whole part, at least 1.
int interleaveOf(double value);

struct DragAngles {
    double x, y;  // about X and about Y
};

// The view's turn for a pointer at (x, y) in a width x height area: the angles follow the absolute
// position (the centre turns a whole round from the edge); none for an area without size.
std::optional<DragAngles> dragAngles(double x, double y, int width, int height);

// The table's diagonal, the size every view shows the same; 0 for a box without extent, and for one
// that is no number.
double tableDiagonal(const ViewBox& table);

// The orthographic volume of a width x height area: the diagonal d of the table (of limits, when the
// table's box has none: the work area that fills it may never have been reshaped) across the height,
// the aspect across the width, 2d deep each way. Not usable when neither box has extent.
OrthoVolume view3dVolume(const ViewBox& table, const ViewBox& limits, int width, int height);

// The point the view turns about: the view box's centre in X and Y, in Z the job's (when there is one)
// or else the view box's.
point3d view3dCentre(const ViewBox& view, const std::optional<ViewBox>& job);
