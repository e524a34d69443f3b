// VCnvPolyline: closure, the length cache, area, reversal, attribute copies; and the parts' extents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <tuple>

#include "converter/cnv_globals.h"
#include "converter/vcnv_polyline.h"
#include "tests/converter/polyline/vpolyline_testing.h"

namespace {

// Builds lines from point lists, applies one VCnvPolyline operation to each and compares the
// points, cached length, stored area or attributes that result. Most comparisons are exact, which
// works because the coordinates are small numbers whose lengths and areas come out whole. Several
// tests plant a value that no computation would give, so that an untouched field can be told from
// a recomputed one. The last test goes one level up and collects lines into parts for
// cnvPartsExtents; the lines stay on the stack and the parts hold only their addresses.
VCnvPolyline makeCnvLine(const PointVector& points) {
    return VCnvPolyline(int(points.size()), points.data());
}

// Points i = 0..count-1 at (i, 0, 0).
PointVector numberedPoints(int count) {
    // A count of 0 gives an empty vector, so the reversal test also covers a line with no points.
    PointVector points;
    for (int i = 0; i < count; ++i) {
        points.push_back({double(i), 0, 0});
    }
    return points;
}

}  // namespace

TEST(ConverterPolyline, ClosedWhenTheFirstPointMeetsOneOfTheLastThree) {
    const point3d o{0, 0, 0};
    const point3d a{5, 0, 0};
    const point3d b{5, 5, 0};
    const point3d c{0, 5, 0};
    struct Row {
        const char* name;
        PointVector points;
        bool closed;
    };
    // The first point is sought among the last three and needs a line of more than two points.
    // With five points the last three start at index 2, where the third-last row has its match;
    // with six they start at index 3, so the same match at index 2 no longer counts. The tolerance
    // is exclusive: 0.9e-6 closes, 1e-6 does not, tried along each axis in turn.
    const Row rows[] = {
        {"no points", {}, false},
        {"two equal points", {o, o}, false},
        {"three, last is first", {o, a, o}, true},
        {"four, second-last is first", {o, a, o, b}, true},
        {"five, third-last is first", {o, a, o, b, c}, true},
        {"six, fourth-last is first", {o, a, o, b, c, a}, false},
        {"open", {o, a, b, c}, false},
        {"below 1e-6", {o, a, b, {0.9e-6, 0, 0}}, true},
        {"exactly 1e-6 from the last three", {o, a, {1e-6, 0, 0}, {0, 1e-6, 0}, {0, 0, 1e-6}}, false},
        {"z counts", {o, a, b, {0, 0, 1}}, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(makeCnvLine(row.points).isClosed(), row.closed) << row.name;
    }
}

TEST(ConverterPolyline, LengthKeepsAStaleCacheUntilRecomputed) {
    VCnvPolyline line = makeCnvLine({{0, 0, 0}, {3, 4, 0}});
    EXPECT_EQ(line.length(false), 5) << "an empty cache is filled";
    EXPECT_EQ(line.cached_length, 5);

    // 12.5 is not the length of either shape, so reading it back proves that neither appendPoint
    // nor length(false) refreshed the cache.
    line.cached_length = 12.5;
    line.appendPoint({3, 4, 12});
    EXPECT_EQ(line.length(false), 12.5);
    // 5 for the first segment plus 12 along z for the appended one.
    EXPECT_EQ(line.totalLength(), 17);
    EXPECT_EQ(line.cached_length, 12.5) << "totalLength leaves the cache alone";
    EXPECT_EQ(line.length(true), 17);
    EXPECT_EQ(line.cached_length, 17);
}

TEST(ConverterPolyline, AreaIsAbsoluteAndStored) {
    PointVector square = squareOf10();
    VCnvPolyline counterClockwise = makeCnvLine(square);
    // Reversing the order flips the sign of a shoelace sum, so equal results for both squares show
    // that the sign is dropped.
    std::reverse(square.begin(), square.end());
    VCnvPolyline clockwise = makeCnvLine(square);
    VCnvPolyline twoPoints = makeCnvLine({{0, 0, 0}, {10, 0, 0}});
    // The method area() hides the base class field of the same name, hence the qualified access.
    // The planted 7 shows that a line with too few points for an area overwrites the stored value
    // with 0 instead of leaving it.
    twoPoints.VPolyline::area = 7;
    for (VCnvPolyline* line : {&counterClockwise, &clockwise}) {
        EXPECT_EQ(line->area(), 100);
        EXPECT_EQ(line->VPolyline::area, 100);
    }
    EXPECT_EQ(twoPoints.area(), 0);
    EXPECT_EQ(twoPoints.VPolyline::area, 0);
}

TEST(ConverterPolyline, ReverseTurnsEveryPointEvenOfAClosedFlaggedLine) {
    // Empty, single, even and odd counts; with 5 points the middle one has to stay in place.
    for (int count : {0, 1, 2, 5}) {
        VCnvPolyline line = makeCnvLine(numberedPoints(count));
        line.flags = polyline_flag::closed;
        // Direction does not change a length, so the cached value has to survive the reversal.
        line.cached_length = 3;
        line.reverse();
        PointVector expected = numberedPoints(count);
        std::reverse(expected.begin(), expected.end());
        EXPECT_TRUE(samePoints(pointsOf(line), expected)) << count;
        EXPECT_EQ(line.cached_length, 3);
    }
}

TEST(ConverterPolyline, CopyAttributesCopiesThePenByteAndNoGeometry) {
    // Nearly every attribute gets a value of its own, so that two fields swapped in the copy would
    // show up.
    VCnvPolyline source = makeCnvLine(numberedPoints(3));
    source.flags = polyline_flag::border | 5;
    source.layer = 9;
    source.id = 4;
    source.done = true;
    source.head_tool = 2;
    source.max_speed = 80;
    source.tool_comp = 1;
    source.reserved_int = 6;
    source.n_pass = 3;
    source.cached_length = 2.5;
    source.reserved_flag = true;
    source.cut_phase = 11;
    source.part_id = 22;
    source.out = true;
    source.v_value = 0.5;
    source.line_flags = 0x81;
    source.VPolyline::area = 42;

    VCnvPolyline shrunk = makeCnvLine(numberedPoints(1));
    VCnvPolyline target = makeCnvLine(numberedPoints(2));
    // Only the low byte of the flags is taken over: 0x22 is replaced by 5, not merged into 0x27.
    // The target's closed bit stays and the source's border bit is not carried across.
    target.flags = polyline_flag::closed | 0x22;
    target.layer = 7;
    target.shrunk = &shrunk;
    // Kept to show that the target still uses the very same point array afterwards, not an equal
    // copy.
    const point3d* points = target.points;
    target.copyAttributes(source);

    EXPECT_EQ(target.points, points);
    EXPECT_TRUE(samePoints(pointsOf(target), numberedPoints(2)));
    EXPECT_EQ(target.shrunk, &shrunk);
    EXPECT_EQ(target.flags, polyline_flag::closed | 5);
    EXPECT_EQ(target.layer, 7u);
    // The cached length and the stored area are copied like any other attribute, so afterwards
    // they hold the source's values, not ones computed from the target's own points.
    EXPECT_EQ(
        std::make_tuple(target.id, target.done, target.head_tool, target.max_speed, target.tool_comp,
                        target.reserved_int, target.n_pass, target.cached_length, target.reserved_flag,
                        target.cut_phase, target.part_id, target.out, target.v_value, target.line_flags,
                        target.VPolyline::area),
        std::make_tuple(4, true, 2, 80.0, 1, 6, 3, 2.5, true, 11, 22, true, 0.5, (unsigned char)0x81, 42.0));
}

TEST(ConverterPolyline, ACopyHasItsOwnPointsAndNoShrunkLink) {
    VCnvPolyline shrunk = makeCnvLine(numberedPoints(1));
    VCnvPolyline source = makeCnvLine(numberedPoints(4));
    source.shrunk = &shrunk;
    source.id = 8;
    source.setPen(3);
    const VCnvPolyline copy(source);
    EXPECT_EQ(copy.shrunk, nullptr);
    // Two lines sharing one array would see each other's edits.
    EXPECT_NE(copy.points, source.points);
    EXPECT_TRUE(samePoints(pointsOf(copy), numberedPoints(4)));
    EXPECT_EQ(copy.id, 8);
    EXPECT_EQ(copy.pen(), 3);
}

TEST(ConverterPolyline, AppendPointToAnEmptyLine) {
    // A null array with a count of 0 is a valid start, and the first append has to provide
    // storage.
    VCnvPolyline line(0, nullptr);
    line.appendPoint({1, 2, 3});
    EXPECT_TRUE(samePoints(pointsOf(line), {{1, 2, 3}}));
}

TEST(ConverterPolyline, PartsExtentsCoverEveryLineInXAndYOnly) {
    VCnvPolyline first = makeCnvLine({{-2, 1, -50}, {3, 4, 50}});
    VCnvPolyline second = makeCnvLine({{0, 0, 0}, {1, -6, 0}});
    VCnvPolyline third = makeCnvLine({{10, 2, 0}});
    CnvPart one;
    one.lines.append(&first);
    one.lines.append(&second);
    CnvPart two;
    two.lines.append(&third);
    col_list<CnvPart> parts;
    // The layout is minimum x, y, z and then maximum x, y, z. The 99s mark the two z slots, which
    // must come through both calls unwritten.
    double extents[6] = {0, 0, 99, 0, 0, 99};
    cnvPartsExtents(extents, parts);
    // Without any line the box stays inverted, with its minimum above its maximum. The limits are
    // those of float although the array holds doubles.
    EXPECT_EQ(extents[0], FLT_MAX);
    EXPECT_EQ(extents[4], -FLT_MAX);

    parts.append(&one);
    parts.append(&two);
    cnvPartsExtents(extents, parts);
    // The -2 and 4 come from the first line, -6 from the second and 10 from the third, which lies
    // in the other part. The z values of -50 and 50 leave no trace.
    const double expected[6] = {-2, -6, 99, 10, 4, 99};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(extents[i], expected[i]) << i;
    }
}
