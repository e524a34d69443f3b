// A work-area pointer event as the pointer modes see it: the table point under the pointer, the
// button that counts for the event and the Shift and Control keys.
#pragma once

#include "app/view_box.h"
#include "persistence/point3d.h"

#include <gtk/gtk.h>

#include <optional>

struct PointerEvent {
    GdkEventType type = GDK_NOTHING;  // motion, one of the presses, release or scroll
    point3d at;                       // table millimetres
    int button = 0;                   // 1 to 5; 0 none
    bool shift = false;
    bool control = false;

    // A single, double or triple press.
    bool isPress() const {
        return type == GDK_BUTTON_PRESS || type == GDK_2BUTTON_PRESS || type == GDK_3BUTTON_PRESS;
    }
};

// How an event's X and Y become a table point: pixels of a width x height area showing box (Y grows
// downwards, rotate_view turns the view half round), or, without an area, table coordinates already.
struct PointerMapping {
    ViewBox box;
    bool pixels = true;
    int width = 1, height = 1;
    bool rotateView = false;
    double headZ = 0;  // Z of the point, before its clamp to the box
};

// The table point of the event's X and Y, clamped into the box in X, Y and Z.
point3d pointerTablePoint(const PointerMapping& mapping, double ex, double ey);

// The event's button: a scroll's is 4 up and 5 otherwise, a press's its own; motion and release take
// the first of buttons 1 to 5 held in the state (a release thus reports the released button). A press
// takes Shift as not held. None for other events.
std::optional<PointerEvent> pointerEventOf(const GdkEvent& event, const PointerMapping& mapping);
