/*
 * Turns raw GDK events into the plain form the pointer modes work with. pointerEventOf picks the
 * coordinates and state out of the event's own union member, pointerEventAt fills in the point,
 * button and keys from them, and presses and scrolls then overwrite the button. No state is kept
 * between events.
 */
#include "app/pointer_event.h"

#include <algorithm>

namespace {

constexpr GdkModifierType kPointerButtonMasks[] = {GDK_BUTTON1_MASK, GDK_BUTTON2_MASK, GDK_BUTTON3_MASK,
                                                   GDK_BUTTON4_MASK, GDK_BUTTON5_MASK};

// The lowest held button wins: with 1 and 3 down the result is 1.
int pointerButtonHeld(guint state) {
    for (int i = 0; i < 5; ++i) {
        if (state & kPointerButtonMasks[i]) {
            return i + 1;
        }
    }
    return 0;
}

PointerEvent pointerEventAt(GdkEventType type, double ex, double ey, guint state,
                            const PointerMapping& mapping) {
    PointerEvent pointer;
    pointer.type = type;
    pointer.at = pointerTablePoint(mapping, ex, ey);
    pointer.button = pointerButtonHeld(state);
    pointer.shift = (state & GDK_SHIFT_MASK) != 0;
    pointer.control = (state & GDK_CONTROL_MASK) != 0;
    return pointer;
}

}  // namespace

point3d pointerTablePoint(const PointerMapping& mapping, double ex, double ey) {
    const ViewBox& b = mapping.box;
    double x = ex, y = ey;
    if (mapping.pixels) {
        // An area with no size yet counts as one pixel, which avoids dividing by zero.
        const double width = std::max(mapping.width, 1), height = std::max(mapping.height, 1);
        x = (b.maxX - b.minX) * ex / width + b.minX;
        // Pixel rows count downwards, table Y upwards: at height 200 and a box from 0 to 100, row
        // 50 gives 150 * 100 / 200 = 75.
        y = (height - ey) * (b.maxY - b.minY) / height + b.minY;
        // The rotated view shows the table half turned about the box's centre.
        if (mapping.rotateView) {
            // Mirroring both axes makes the half turn: in a box from 0 to 100, x 30 becomes 70.
            x = b.maxX - x + b.minX;
            y = b.maxY - y + b.minY;
        }
    }
    // std::clamp needs its lower limit not above the upper; raising the upper one keeps that true
    // for a reversed box, which then yields its minimum.
    return {std::clamp(x, b.minX, std::max(b.minX, b.maxX)), std::clamp(y, b.minY, std::max(b.minY, b.maxY)),
            std::clamp(mapping.headZ, b.minZ, std::max(b.minZ, b.maxZ))};
}

std::optional<PointerEvent> pointerEventOf(const GdkEvent& event, const PointerMapping& mapping) {
    switch (event.type) {
        case GDK_MOTION_NOTIFY:
            return pointerEventAt(event.type, event.motion.x, event.motion.y, event.motion.state, mapping);
        case GDK_BUTTON_RELEASE:
            return pointerEventAt(event.type, event.button.x, event.button.y, event.button.state, mapping);
        case GDK_BUTTON_PRESS:
        case GDK_2BUTTON_PRESS:
        case GDK_3BUTTON_PRESS: {
            PointerEvent pointer =
                pointerEventAt(event.type, event.button.x, event.button.y, event.button.state, mapping);
            // GDK's state describes the moment before the press, so the button going down is not
            // in it and must come from the event.
            pointer.button = int(event.button.button);
            pointer.shift = false;
            return pointer;
        }
        case GDK_SCROLL: {
            PointerEvent pointer =
                pointerEventAt(event.type, event.scroll.x, event.scroll.y, event.scroll.state, mapping);
            pointer.button = event.scroll.direction == GDK_SCROLL_UP ? 4 : 5;
            return pointer;
        }
        default:
            return std::nullopt;
    }
}
