// The work area's pointer state: what the next pointer events in the work area do.
#pragma once

// 0 select, 1 zoom window, 3 drag and rotate (waiting), 4 drag and rotate (dragging), 5 position
// image, 6 draw lines, 7 add contour points, 8 move to nearest point, 9 define restart point. Set by
// the menu commands; the right button returns it to 0.
inline int g_mouse_mode = 0;
