// The refresh's pure parts: the entry texts, the roll-page input setting, the view that follows the
// head with its ruler marks, and the sampler's thinning.
#include "app/refresh_timer_formats.h"
#include "app/refresh_timer_view.h"
#include "app/spindle_current.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Minutes are padded to four places and never roll over into hours: 3600.25 s gives 60:00.25.
TEST(RefreshFormats, EntryTexts) {
    EXPECT_EQ(elapsedTimeText(125.5), "   2:05.50");
    EXPECT_EQ(elapsedTimeText(0), "   0:00.00");
    EXPECT_EQ(elapsedTimeText(3600.25), "  60:00.25");
    // The speed is shown times 60/1000: 100 gives 6, zero-padded to 06.000.
    EXPECT_EQ(instantSpeedText(100), "06.000");
    EXPECT_EQ(instantSpeedText(2500), "150.000");
    EXPECT_EQ(intensityEntryText(5.5), "005.50");
    // Parts of the text drop out singly: a second number of -1 removes the brackets, a false
    // fourth field or a current of 0 removes the amperes, and tool 0 gives No Tool whatever the
    // rest holds.
    struct Case {
        ToolEntryState state;
        const char* text;
    } cases[] = {
        {{1, 7, true, true, 2.5}, "01(7) On  2.5A"}, {{2, -1, false, true, 12.25}, "02 Off 12.2A"},
        {{3, -1, true, true, 0}, "03 On"},  // no current read yet
        {{4, 20, true, false, 2.5}, "04(20) On"},    {{0, 7, true, true, 2.5}, "No Tool"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toolEntryText(c.state), c.text);
    }
}

TEST(RefreshFormats, RollPageInputIsAWholeNumberOrNone) {
    // The whole text has to be a number that fits an int, so 7x is refused, not cut to 7. A
    // negative number passes unchanged: -3 is not folded into the -1 for none.
    struct Case {
        const char* value;
        int input;
    } cases[] = {{nullptr, -1},       {"", -1}, {"abc", -1}, {"7x", -1}, {"1.5", -1},
                 {"99999999999", -1}, {"0", 0}, {"7", 7},    {"-3", -3}};
    for (const Case& c : cases) {
        EXPECT_EQ(rollPageInputFrom(c.value), c.input) << (c.value ? c.value : "unset");
    }
}

TEST(RefreshFormats, TheViewMovesOnlyForAHeadOnTheTableOutsideIt) {
    const ViewBox table{0, 0, -100, 1000, 1000, 0};
    const ViewBox view{0, 0, -100, 200, 100, 0};
    // An axis on which the head lies outside the view is centred on it at unchanged size, the
    // other stays: X 500 with a width of 200 gives 400 to 600, Y 700 with a height of 100 gives
    // 650 to 750.
    struct Case {
        double x, y, z;
        std::optional<ViewBox> moved;
    } cases[] = {
        {100, 50, 0, std::nullopt},                           // inside
        {200, 100, 0, std::nullopt},                          // on the corner
        {500, 50, 0, ViewBox{400, 0, -100, 600, 100, 0}},     // beyond X
        {100, 700, -20, ViewBox{0, 650, -100, 200, 750, 0}},  // beyond Y
        {-1, 50, 0, std::nullopt},                            // below the table in X
        {500, 50, -101, std::nullopt},                        // below the table in Z
    };
    for (const Case& c : cases) {
        const std::optional<ViewBox> moved = viewBoxFollowingHead(view, table, c.x, c.y, c.z);
        ASSERT_EQ(moved.has_value(), c.moved.has_value()) << c.x << " " << c.y;
        if (moved) {
            EXPECT_DOUBLE_EQ(moved->minX, c.moved->minX);
            EXPECT_DOUBLE_EQ(moved->maxX, c.moved->maxX);
            EXPECT_DOUBLE_EQ(moved->minY, c.moved->minY);
            EXPECT_DOUBLE_EQ(moved->maxY, c.moved->maxY);
            EXPECT_DOUBLE_EQ(moved->minZ, c.moved->minZ);
        }
    }
    // With the flag set, the horizontal ruler starts at the view's largest X, 200 mm, converted to
    // points.
    const RulerMarks rotated = rulerMarks(view, true, 10, 20);
    EXPECT_DOUBLE_EQ(rotated.horizontal.lower, 200 * 72 / 25.4);
    EXPECT_DOUBLE_EQ(rotated.horizontalPosition, 10 * 72 / 25.4);
    EXPECT_DOUBLE_EQ(rotated.verticalPosition, 20 * 72 / 25.4);
}

TEST(SpindleSampleTimer, ASlowReadingIsSampledLessOften) {
    // Twelve ticks hold three full periods of the slowest rate: every fourth tick at 0.06 s, every
    // second down to 0.03 s, each one from 0.025 s.
    struct Case {
        double readSeconds;
        std::vector<int> sampled;
    } cases[] = {
        {0.06, {4, 8, 12}},
        {0.05, {2, 4, 6, 8, 10, 12}},
        {0.03, {2, 4, 6, 8, 10, 12}},
        {0.025, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {0.01, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        std::vector<int> sampled;
        for (int tick = 1; tick <= 12; ++tick) {
            if (spindleSampleDue(tick, c.readSeconds)) {
                sampled.push_back(tick);
            }
        }
        EXPECT_EQ(sampled, c.sampled) << c.readSeconds;
    }
}

}  // namespace
