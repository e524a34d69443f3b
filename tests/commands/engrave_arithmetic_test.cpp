// The engraving's arithmetic without a machine: the frame placed from centre, size, mirror and turn,
// and the laser's rows, pitch, byte counts, reversed rows and lag corrections.
#include <gtest/gtest.h>

#include "commands/engrave_frame.h"
#include "commands/raster_engrave_math.h"

#include <cstdint>
#include <vector>

namespace {

// The tolerance of 1e-9 absorbs the rounding that sine and cosine leave in the corners of a turned
// frame.
void expectPoint(const point3d& actual, double x, double y, double z) {
    EXPECT_NEAR(actual.x, x, 1e-9);
    EXPECT_NEAR(actual.y, y, 1e-9);
    EXPECT_NEAR(actual.z, z, 1e-9);
}

TEST(EngraveFrame, CornersAreMirroredThenTurnedThenMoved) {
    const struct {
        const char* what;
        point3d centre, size;
        // Bit 1 negates the x offsets from the centre and 2 the y offsets. Corner 0 stays the
        // image's top left, so after a mirror in X it lies on the right.
        int mirror;
        double degrees;
        // Plain corners run top left, bottom left, bottom right, top right, each at the centre's z
        // less half the size's: 0 - 4 / 2 = -2. Positive degrees turn clockwise: the offset (-50,
        // 25) turned by 90 becomes (25, 50). Mirrored in X first it is (50, 25) and ends at (25,
        // -50); turning first would give (-25, 50).
        point3d corners[4];
    } cases[] = {
        {"plain",
         {10, 20, 0},
         {100, 50, 4},
         0,
         0,
         {{-40, 45, -2}, {-40, -5, -2}, {60, -5, -2}, {60, 45, -2}}},
        {"turned 90",
         {0, 0, 0},
         {100, 50, 0},
         0,
         90,
         {{25, 50, 0}, {-25, 50, 0}, {-25, -50, 0}, {25, -50, 0}}},
        {"mirror X", {0, 0, 0}, {100, 50, 0}, 1, 0, {{50, 25, 0}, {50, -25, 0}, {-50, -25, 0}, {-50, 25, 0}}},
        {"mirror Y", {0, 0, 0}, {100, 50, 0}, 2, 0, {{-50, -25, 0}, {-50, 25, 0}, {50, 25, 0}, {50, -25, 0}}},
        // Mirrored before the turn: the turn acts on the mirrored corners.
        {"mirror X, turned 90",
         {0, 0, 1},
         {100, 50, 2},
         1,
         90,
         {{25, -50, 0}, {-25, -50, 0}, {-25, 50, 0}, {25, 50, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const EngraveFrame frame = engraveFrameCorners(c.centre, c.size, c.mirror, c.degrees);
        for (int i = 0; i < 4; ++i) {
            expectPoint(frame.corners[i], c.corners[i].x, c.corners[i].y, c.corners[i].z);
        }
    }
}

TEST(EngraveRaster, RowsPitchAndBytes) {
    // Both edges get a row, so the count is the whole steps plus one: 10 / 0.3 gives 33 steps and
    // 34 rows. A step of zero or nearly zero gives no rows instead of a huge count.
    EXPECT_EQ(engraveRowCount(10, 0.1), 101);
    EXPECT_EQ(engraveRowCount(10, 0.3), 34);
    EXPECT_EQ(engraveRowCount(10, 1e-6), 0);
    EXPECT_EQ(engraveRowCount(10, 0), 0);

    // Each controller tick carries eight pixels, one byte: 100 / (1220.7 * 8) is about 0.01024 mm.
    const double pitch = laserPixelPitch(100, 1220.7);
    EXPECT_NEAR(pitch, 0.01024, 1e-6);
    EXPECT_EQ(laserPixelsPerRow(10, pitch), 977);
    EXPECT_EQ(roundLaserPixels(977), 976);
    EXPECT_EQ(roundLaserPixels(976) / 8, 122);
    // Rows are sent as whole bytes, so pixels go to the nearest multiple of 8 and a tie goes up:
    // 1003 becomes 1000, but 1004, halfway between 1000 and 1008, becomes 1008.
    const struct {
        long long pixels, rounded;
    } rounding[] = {{1004, 1008}, {1003, 1000}, {1000, 1000}, {1007, 1008}, {8, 8}, {11, 8}, {12, 16}};
    for (const auto& r : rounding) {
        EXPECT_EQ(roundLaserPixels(r.pixels), r.rounded) << r.pixels;
    }
    // A speed of 0 gives the smallest pitch, so the row's size shows the budget's refusal.
    EXPECT_EQ(laserPixelPitch(0, 1220.7), 0);
    // A pitch of 0 counts as 1e-6 mm, hence 10 / 1e-6 = 1e7 pixels.
    EXPECT_NEAR(laserPixelsPerRow(10, 0), 1e7, 1);
    EXPECT_EQ(laserPixelPitch(100, 0), 0);
}

TEST(EngraveRaster, RowsRunFromTheTopEdgeToTheBottomEdge) {
    const EngraveFrame frame = {{{0, 10, 0}, {0, 0, 0}, {20, 0, 2}, {20, 10, 2}}};
    // Five rows divide the 10 mm edge into four steps of 2.5 mm. Row 5 lies one step beyond the
    // last row and is extrapolated, not held to the edge: 10 - 5 * 2.5 = -2.5.
    const struct {
        int row;
        point3d left, right;
    } rows[] = {{0, {0, 10, 0}, {20, 10, 2}},
                {2, {0, 5, 0}, {20, 5, 2}},
                {4, {0, 0, 0}, {20, 0, 2}},
                {5, {0, -2.5, 0}, {20, -2.5, 2}}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        const point3d l = engraveRowLeft(frame, 5, r.row), rt = engraveRowRight(frame, 5, r.row);
        expectPoint(l, r.left.x, r.left.y, r.left.z);
        expectPoint(rt, r.right.x, r.right.y, r.right.z);
    }
}

// Contrast and brightness of 0.5 leave the grey as it is. Channels are weighted and divided by
// 256, so white reaches only 255 / 256, while inverted black is exactly 1.
TEST(EngraveRaster, GreyValues) {
    const struct {
        uint8_t r, g, b;
        double contrast, brightness;
        bool invert;
        double grey;
    } cases[] = {
        {128, 128, 128, 0.5, 0.5, false, 0.5},
        {128, 128, 128, 0.5, 0.5, true, 0.5},
        {255, 255, 255, 0.5, 0.5, false, 255.0 / 256},
        {0, 0, 0, 0.5, 0.5, false, 0},
        {0, 0, 0, 0.5, 0.5, true, 1},
        {255, 255, 255, 1, 0.5, false, 1},  // held to 1
        {0, 0, 0, 1, 0.2, false, 0},        // held to 0
        {255, 0, 0, 0.5, 0.5, false, 0.3 * 255 / 256},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(engraveGrey(c.r, c.g, c.b, c.contrast, c.brightness, c.invert), c.grey, 1e-12)
            << int(c.r) << " " << int(c.g) << " " << int(c.b) << " invert " << c.invert;
    }
}

TEST(EngraveRaster, ARowRunRightToLeftHasItsBytesAndBitsReversed) {
    const struct {
        uint8_t in, out;
    } bits[] = {{0x01, 0x80}, {0x80, 0x01}, {0xF0, 0x0F}, {0xC4, 0x23}, {0xFF, 0xFF}, {0x00, 0x00}};
    for (const auto& b : bits) {
        EXPECT_EQ(reverseBits(b.in), b.out) << int(b.in);
    }
    const std::vector<uint8_t> row = {0x01, 0x02, 0xC4};
    std::vector<uint8_t> out(row.size());
    // The last byte comes first with its bits turned round: 0xC4 becomes 0x23 at the front. The
    // output needs a buffer as long as the row.
    reverseRasterRow(row.data(), row.size(), out.data());
    EXPECT_EQ(out, (std::vector<uint8_t>{0x23, 0x40, 0x80}));
}

TEST(EngraveRaster, LagCorrectionsComeFromTheFirstTwoRows) {
    LaserLag lag;
    EXPECT_EQ(lag.forRow(false), 0);
    // The first row's lag, plus 1e-6, corrects both directions until the second row has been
    // measured.
    lag.afterRow(0, 0.3);
    EXPECT_NEAR(lag.forRow(false), 0.3 + 1e-6, 1e-15);
    EXPECT_NEAR(lag.forRow(true), 0.3 + 1e-6, 1e-15);
    // The second row's lag is added to the reversed correction alone: 0.3 + 0.2 plus 1e-6 for each
    // measurement.
    lag.afterRow(1, 0.2);
    EXPECT_NEAR(lag.forRow(false), 0.3 + 1e-6, 1e-15);
    EXPECT_NEAR(lag.forRow(true), 0.5 + 2e-6, 1e-15);
    // A lag from the third row on changes nothing, however large it is.
    lag.afterRow(2, 5);
    EXPECT_NEAR(lag.forRow(true), 0.5 + 2e-6, 1e-15);
    // Half of 100 mm/s over 2 ms, plus 0.1 of correction, over a 10 mm row.
    EXPECT_NEAR(laserRowShift(100, 2, 0.1, 10), 0.02, 1e-15);
}

}  // namespace
