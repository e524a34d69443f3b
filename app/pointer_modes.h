// What a work-area pointer event does in each pointer mode (g_mouse_mode); the handler in
// app/work_area_pointer picks the mode's function. All of it runs on the GTK thread.
#pragma once

#include "app/pointer_event.h"

class Job;

// Modes 0, 1, 2 and 9: the rubber band; in mode 1 its release picks the view window, in the others
// it picks lines (a click) or a rectangle of lines into the selection. job may be none.
void pointerRubberBand(const PointerEvent& event, Job* job);
// Modes 3 and 4: button 1 picks the selection up and puts it down, and while it is held (mode 4) the
// pointer drags it, the wheel turns it, the middle button half turns or mirrors it. Control with a
// press in mode 3 first duplicates it.
void pointerDragSelection(const PointerEvent& event, Job& job);
// Mode 8: a press of button 1 centres the nearest line's box on the point.
void pointerMoveNearest(const PointerEvent& event, Job& job);
// Mode 5: button 1 grabs a frame corner of the engraving image, or drags the whole frame; the wheel
// turns the frame about the point.
void pointerPositionImage(const PointerEvent& event);
// Modes 6 and 7: buttons 1 and 2 add stroke points, a plain motion ends the stroke into a new line
// (mode 6) or material contour (mode 7).
void pointerDrawStroke(const PointerEvent& event, Job& job);

// Asks for the next frame of the work area, when there is one.
void queueWorkAreaRedraw();
