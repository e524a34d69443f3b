// The work area's view arithmetic, free of GTK and GL so that it is tested on its own: how a view
// window is fitted to the drawing area, what the view commands make of the window, the rulers'
// values and the projection's volume. Lengths are table millimetres; ruler values are points.
#pragma once

#include "app/view_box.h"
#include "persistence/point3d.h"

#include <optional>

// Units added around the fitted side of the view window, so lines on the table's edge stay visible.
constexpr double kViewMargin = 4;
// The view box reaches this far beyond the table in Z.
constexpr double kViewDepthMargin = 100;
// The drawing canvas' bounds and the projection's depth reach this far beyond the view box.
constexpr double kCanvasMargin = 250;
// Units added around a job's box for its program extents.
constexpr double kProgramExtentsMargin = 10;
// A window whose sizes add up to less than this is a point: the zoom window's click without a drag.
constexpr double kCollapsedWindowSize = 1e-6;

// The window the operator asked for and the box the drawing area shows.
struct ViewState {
    ViewBox window;
    ViewBox view;
};

ViewBox boxOf(const point3d& minimum, const point3d& maximum);
ViewBox widenedBox(const ViewBox& box, double margin);

// The view after a reshape of a width x height pixel area (both above 1): a collapsed window opens to
// half the previous view box about its point (the whole table when the view box is collapsed too), and
// the view box is the window fitted to the area's aspect with kViewMargin on the fitted side, in X and
// Y sorted, in Z the table's depth widened by kViewDepthMargin.
ViewState reshapedView(const ViewState& state, const ViewBox& table, int width, int height);

// Twice the window about its centre, X and Y kept within the table.
ViewBox zoomedOutWindow(const ViewBox& window, const ViewBox& table);

// The job's box widened by kProgramExtentsMargin and kept within the table in X and Y, with the
// table's depth; the table without a job.
ViewBox programExtentsWindow(const ViewBox& table, const std::optional<ViewBox>& job);

// The window a job opens with: its box widened by kProgramExtentsMargin, with the table's depth, and
// not cut at the table, so that a drawing larger than the table is seen whole; the table without a
// job.
ViewBox loadedJobWindow(const ViewBox& table, const std::optional<ViewBox>& job);

// A window around the head a twentieth of the extent's size wide on each side, and 20 more in X and Y.
ViewBox followHeadWindow(const point3d& head, const ViewBox& extent);

struct RulerRange {
    double lower, upper, maxSize;
};

struct RulerSettings {
    bool inches;  // else centimetres
    RulerRange horizontal, vertical;
};

// The rulers of a view box: inches when length_units is exactly 25.4; Y grows upwards on the screen,
// and rotate_view turns both rulers round.
RulerSettings rulerSettings(const ViewBox& view, double length_units, bool rotate_view);

// An orthographic volume in GL's terms; the eye looks down Z from above the box.
struct OrthoVolume {
    double left, right, bottom, top, nearZ, farZ;
};

OrthoVolume orthoVolumeOf(const ViewBox& view);
// GL refuses a volume without extent on an axis; one that is no number would show nothing.
bool isUsableVolume(const OrthoVolume& volume);
