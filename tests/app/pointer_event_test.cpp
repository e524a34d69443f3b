// The work-area pointer's mapping of event pixels to table points, and the button each kind of event
// reports. Expected points come from the test's own fractions of the box.
#include <gtest/gtest.h>

#include "app/pointer_event.h"

#include <algorithm>

namespace {

// With the box below, a pixel is 1008 / 800 = 1.26 wide and 764 / 600 = 1.273 high in table units.
// The scales differ, so mixing up the axes would show.
constexpr int kWidth = 800, kHeight = 600;

ViewBox testBox() {
    ViewBox box;
    box.minX = -4, box.maxX = 1004, box.minY = -132, box.maxY = 632, box.minZ = -100, box.maxZ = 100;
    return box;
}

// Leaves the pixels flag at its default, under which event coordinates are taken as pixels. The
// table-coordinate test turns it off.
PointerMapping pixelMapping(bool rotateView, double headZ = 0) {
    PointerMapping mapping;
    mapping.box = testBox();
    mapping.width = kWidth;
    mapping.height = kHeight;
    mapping.rotateView = rotateView;
    mapping.headZ = headZ;
    return mapping;
}

void expectPoint(const point3d& got, double x, double y, double z) {
    EXPECT_NEAR(got.x, x, 1e-9);
    EXPECT_NEAR(got.y, y, 1e-9);
    EXPECT_NEAR(got.z, z, 1e-9);
}

}  // namespace

// Pixel y grows downwards and table y upwards, so y is counted down from maxY. A quarter of the
// way in, x is -4 + 252 = 248 and y is 632 - 191 = 441. Rotating the view reverses both axes, a
// half turn.
TEST(WorkAreaPointerMapping, PixelsBecomeTablePointsClampedToTheBox) {
    const ViewBox b = testBox();
    const double midX = (b.minX + b.maxX) / 2, midY = (b.minY + b.maxY) / 2;
    struct Case {
        double ex, ey;
        bool rotate;
        // Becomes the point's z, held within the box: 7 stays 7, while 500 gives 100 and -500
        // gives -100.
        double headZ;
        double x, y, z;
    };
    // Clamping comes after the turn. For the rotated pixel (-50, 700), x would be 1004 + 63 = 1067
    // and y about -132 + 891 = 759, so both stop at their maximum, 1004 and 632.
    const Case cases[] = {
        {0, 0, false, 0, b.minX, b.maxY, 0},             // top left: the box's left, top
        {kWidth, kHeight, false, 0, b.maxX, b.minY, 0},  // bottom right
        {kWidth / 2.0, kHeight / 2.0, false, 0, midX, midY, 0},
        {kWidth / 4.0, kHeight / 4.0, false, 7, b.minX + (b.maxX - b.minX) / 4,
         b.maxY - (b.maxY - b.minY) / 4, 7},
        {0, 0, true, 0, b.maxX, b.minY, 0},  // the rotated view's top left: (max X, min Y)
        {kWidth, kHeight, true, 0, b.minX, b.maxY, 0},
        {kWidth / 2.0, kHeight / 2.0, true, 0, midX, midY, 0},
        {-50, 700, false, 500, b.minX, b.minY, b.maxZ},  // outside the area, head above the box
        {2000, -80, false, -500, b.maxX, b.maxY, b.minZ},
        {-50, 700, true, 0, b.maxX, b.maxY, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ex << "," << c.ey << (c.rotate ? " rotated" : ""));
        expectPoint(pointerTablePoint(pixelMapping(c.rotate, c.headZ), c.ex, c.ey), c.x, c.y, c.z);
    }
}

// The command server's events carry table coordinates: the point a pixel shows, sent as table
// coordinates, is that point again, turned view or not; outside the box it is clamped.
TEST(WorkAreaPointerMapping, TableCoordinatesStandForThePixelTheyShow) {
    // Table coordinates already include the turn, so rotateView must not reverse them a second
    // time. Unrotated, pixel (400, 10) shows x 500 and y about 619.27, and that pair must come
    // back unchanged.
    for (bool rotate : {false, true}) {
        PointerMapping table = pixelMapping(rotate);
        table.pixels = false;
        // The first pair fixes the element type of the list; the bare braces after it could not be
        // deduced alone.
        for (const auto& [ex, ey] : {std::pair{0.0, 0.0}, {123.5, 77.25}, {800.0, 600.0}, {400.0, 10.0}}) {
            const point3d shown = pointerTablePoint(pixelMapping(rotate), ex, ey);
            expectPoint(pointerTablePoint(table, shown.x, shown.y), shown.x, shown.y, shown.z);
        }
        // The far left stays minX in the rotated view too, as only pixels are turned.
        expectPoint(pointerTablePoint(table, -1e9, 1e9), testBox().minX, testBox().maxY, 0);
    }
}

// A press reports its own button field, whatever the state mask holds. Motion and release go by
// the mask and take the lowest button held, or 0 for none. Scrolling up is 4, down or left is 5.
// With Shift and Control both held, only control is reported.
TEST(WorkAreaPointerMapping, EachEventKindReportsItsButton) {
    struct Case {
        GdkEventType type;
        guint button;  // a press's own button
        GdkScrollDirection direction;
        guint state;
        int expectedButton;
        bool shift, control;
    };
    // Two buttons held at once: 1 and 3 must report 1, 2 and 3 must report 2. The release case
    // with held13 names button 3 in its own field, yet 1 is expected.
    const guint held13 = GDK_BUTTON1_MASK | GDK_BUTTON3_MASK, held23 = GDK_BUTTON2_MASK | GDK_BUTTON3_MASK;
    const Case cases[] = {
        {GDK_SCROLL, 0, GDK_SCROLL_UP, GDK_SHIFT_MASK, 4, true, false},
        {GDK_SCROLL, 0, GDK_SCROLL_DOWN, 0, 5, false, false},
        {GDK_SCROLL, 0, GDK_SCROLL_LEFT, GDK_CONTROL_MASK, 5, false, true},
        {GDK_BUTTON_PRESS, 2, GDK_SCROLL_UP, GDK_SHIFT_MASK | GDK_CONTROL_MASK, 2, false, true},
        {GDK_2BUTTON_PRESS, 1, GDK_SCROLL_UP, GDK_BUTTON3_MASK, 1, false, false},
        {GDK_3BUTTON_PRESS, 3, GDK_SCROLL_UP, 0, 3, false, false},
        {GDK_MOTION_NOTIFY, 0, GDK_SCROLL_UP, held23 | GDK_SHIFT_MASK, 2, true, false},
        {GDK_MOTION_NOTIFY, 0, GDK_SCROLL_UP, 0, 0, false, false},
        {GDK_MOTION_NOTIFY, 0, GDK_SCROLL_UP, GDK_BUTTON5_MASK, 5, false, false},
        {GDK_BUTTON_RELEASE, 3, GDK_SCROLL_UP, held13, 1, false, false},
        {GDK_BUTTON_RELEASE, 2, GDK_SCROLL_UP, GDK_BUTTON2_MASK | GDK_SHIFT_MASK, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " state " << c.state);
        GdkEvent event{};
        event.type = c.type;
        // GdkEvent is a union whose members lay out their fields differently, so the state must be
        // written through the member that fits the type.
        if (c.type == GDK_SCROLL) {
            event.scroll.direction = c.direction;
            event.scroll.state = c.state;
        } else if (c.type == GDK_MOTION_NOTIFY) {
            event.motion.state = c.state;
        } else {
            event.button.button = c.button;
            event.button.state = c.state;
        }
        const std::optional<PointerEvent> pointer = pointerEventOf(event, pixelMapping(false));
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(pointer);
        EXPECT_EQ(pointer->button, c.expectedButton);
        EXPECT_EQ(pointer->shift, c.shift);
        EXPECT_EQ(pointer->control, c.control);
    }
    // An event of a kind that is not handled gives no pointer event at all, rather than one with
    // button 0.
    GdkEvent enter{};
    enter.type = GDK_ENTER_NOTIFY;
    EXPECT_FALSE(pointerEventOf(enter, pixelMapping(false)));
}
