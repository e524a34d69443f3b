// The work area's pointer state: what the next pointer events in the work area do.
#pragma once

#include "geometry/path_point.h"
#include "jobs/polyline_array.h"
#include "persistence/point3d.h"

#include <atomic>

// 0 select, 1 zoom window, 3 drag and rotate (waiting), 4 drag and rotate (dragging), 5 position
// image, 6 draw lines, 7 add contour points, 8 move to nearest point, 9 define restart point. Set by
// the menu commands; the right button returns it to 0. Atomic: the command server's status reads it.
inline std::atomic<int> g_mouse_mode{0};

// The corners of the rubber-band rectangle; equal corners show none.
inline point3d g_drag_start;
inline point3d g_drag_end;

// The box of what drag and rotate is about to move, least and greatest corners.
struct DragBox {
    point3d minimum;
    point3d maximum;
};
inline DragBox g_drag_box;

// The points clicked while drawing lines or adding contour points (modes 6 and 7), and how many of
// them count.
constexpr int kDrawnPointCapacity = 1025;
inline point3d g_drawn_points[kDrawnPointCapacity];
inline int g_draw_point_count = kDrawnPointCapacity;

// The selected polylines; the work area draws them highlighted.
inline PolylineArray g_selection;

// The table point of the last handled pointer event (A, B, C 0, F 10000, S 5000): where the next
// drag step's move starts.
inline PathPoint g_last_pointer;
// The drawn point that holds the stroke to horizontal or vertical lines from it; -1 none.
inline int g_draw_anchor = 0;
// The engraving image's frame corner the pointer holds in mode 5; -1 none.
inline int g_image_corner = -1;
