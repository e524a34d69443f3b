/*
 * Builds named point lists from a seed. For each shape, generate draws a feed, turns it into a
 * length, hands that to the builder of the asked kind and puts the seed and index into the name,
 * so that a failing shape can be made again. All draws come from one random engine in sequence, so
 * adding, dropping or reordering a draw changes the shapes that follow. Every shape begins at the
 * start point, to rounding, and stays at its height.
 */
#include "tests/control/shape_generator.h"

#include "geometry/angles.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

namespace shapes {

namespace {

// At most this many seconds of motion at the shape's feed, so the runs stay short.
constexpr double kLongestSeconds = 1.0;
constexpr double kFineSegment = 0.01;  // mm
constexpr double kHighestFeed = 2000;  // mm/s

// Draws the logarithm evenly, so each decade is equally likely: 0.5 to 5 comes up as often as 50
// to 500. Both bounds must be above zero.
double logUniform(std::mt19937& random, double low, double high) {
    std::uniform_real_distribution<double> exponent(std::log(low), std::log(high));
    return std::exp(exponent(random));
}

double pick(std::mt19937& random, double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
}

point3d along(const point3d& p, double heading, double length) {
    return {p.x + length * std::cos(heading), p.y + length * std::sin(heading), p.z};
}

// A polyline of legs whose turns are sharp (150-179 degrees) or obtuse (20-90), its legs taken
// from the length the feed allows.
std::vector<point3d> randomPolyline(std::mt19937& random, const point3d& start, double length) {
    std::vector<point3d> points{start};
    const int legs = std::uniform_int_distribution<int>(2, 6)(random);
    double heading = pick(random, 0, 2 * kPi);
    for (int i = 0; i < legs; ++i) {
        // Each leg takes 0.3 to 1.0 of an equal share, so the legs together never exceed length.
        points.push_back(along(points.back(), heading, length / legs * pick(random, 0.3, 1.0)));
        const bool sharp = random() % 2 == 0;
        // The turn is the change of heading, not the angle between the legs: 179 degrees all but
        // doubles back.
        const double turn = radians(sharp ? pick(random, 150, 179) : pick(random, 20, 90));
        heading += random() % 2 == 0 ? turn : -turn;
    }
    return points;
}

// Polylines of 10-21 legs, 4-13 of their turns sharp (150-179 degrees) and the others obtuse.
std::vector<point3d> sharpPolyline(std::mt19937& random, const point3d& start, double length) {
    const int legs = std::uniform_int_distribution<int>(10, 21)(random);
    // A polyline has one turn fewer than legs, so 10 legs allow at most 9 sharp ones.
    const int sharpTurns = std::uniform_int_distribution<int>(4, std::min(13, legs - 1))(random);
    std::vector<bool> sharp(size_t(legs - 1), false);
    // Filling first and shuffling after keeps the drawn number of sharp turns exact while their
    // places are random.
    std::fill(sharp.begin(), sharp.begin() + sharpTurns, true);
    std::shuffle(sharp.begin(), sharp.end(), random);
    std::vector<point3d> points{start};
    double heading = pick(random, 0, 2 * kPi);
    for (int i = 0; i < legs; ++i) {
        points.push_back(along(points.back(), heading, length / legs * pick(random, 0.3, 1.0)));
        // No turn follows the last leg, and sharp has no entry for one.
        if (i + 1 < legs) {
            const double turn = radians(sharp[size_t(i)] ? pick(random, 150, 179) : pick(random, 20, 90));
            heading += random() % 2 == 0 ? turn : -turn;
        }
    }
    return points;
}

// Out, across by a width between the bounds, and back alongside.
std::vector<point3d> hairpin(std::mt19937& random, const point3d& start, double length, double narrowest,
                             double widest) {
    const double width = pick(random, narrowest, widest);
    const double heading = pick(random, 0, 2 * kPi);
    // Two legs of length / 2.2 leave some of the length for the crossing. The floor of three
    // widths keeps the shape longer than wide: a length of 0.5 with a width of 0.1 gives 0.3
    // instead of 0.227.
    const double leg = std::max(length / 2.2, 3 * width);
    const point3d tip = along(start, heading, leg);
    const point3d across = along(tip, heading + kPi / 2, width);
    return {start, tip, across, along(across, heading + kPi, leg)};
}

// 0.01 mm segments on a gentle wave.
std::vector<point3d> fineRun(std::mt19937& random, const point3d& start, double length) {
    const double heading = pick(random, 0, 2 * kPi);
    const double wave = pick(random, 1, 20);
    std::vector<point3d> points;
    // The length is cut to 5 mm, so a run has at most 500 segments, and at least two.
    const int count = std::max(2, int(std::min(length, 5.0) / kFineSegment));
    for (int i = 0; i <= count; ++i) {
        const double s = i * kFineSegment;
        const point3d on = along(start, heading, s);
        // Since wave scales both the height and the period, the slope across the heading stays
        // within 0.05 whatever wave is, and the segments stay within about 0.13 % of 0.01 mm.
        points.push_back(along(on, heading + kPi / 2, 0.05 * wave * std::sin(s / wave)));
    }
    return points;
}

// An arc of radius 0.5-500 mm in chords of at most 1 degree (or 0.05 mm), a whole circle where
// the length allows.
std::vector<point3d> arc(std::mt19937& random, const point3d& start, double length, double& radius) {
    radius = logUniform(random, 0.5, 500);
    const double chordDegrees = std::min(1.0, 180 / kPi * 0.05 / radius * 10);
    const double turn = std::min(2 * kPi, length / radius);
    std::vector<point3d> points = circle(start, radius, chordDegrees);
    // Keeps the share of the circle that the length covers, and at least one chord. A length of
    // 300 at radius 100 turns 3 radians: 0.477 of 1257 chords is 600, so 601 points stay.
    const size_t kept = std::max<size_t>(2, size_t(turn / (2 * kPi) * double(points.size() - 1)) + 1);
    points.resize(std::min(kept, points.size()));
    return points;
}

// Sharp polylines run at the highest feed, narrow hairpins at 630-2000 mm/s, the rest at any.
double feedOf(Kind kind, std::mt19937& random) {
    switch (kind) {
        case Kind::SharpPolyline:
            return kHighestFeed;
        case Kind::NarrowHairpin:
            return logUniform(random, 630, kHighestFeed);
        default:
            return logUniform(random, 0.5, kHighestFeed);
    }
}

}  // namespace

std::vector<point3d> circle(const point3d& start, double radius, double chordDegrees) {
    // Rounding up keeps the chords within the asked angle: 7 degrees gives 52 chords of 6.92. The
    // floor of 8 holds for coarse angles.
    const int chords = std::max(8, int(std::ceil(360 / chordDegrees)));
    std::vector<point3d> points;
    // Runs to chords inclusive, so the last point closes the circle on the first, to rounding.
    for (int i = 0; i <= chords; ++i) {
        const double a = 2 * kPi * i / chords;
        // The centre lies one radius towards negative X, so angle 0 falls on start and the points
        // go counter-clockwise.
        points.push_back({start.x - radius + radius * std::cos(a), start.y + radius * std::sin(a), start.z});
    }
    return points;
}

std::vector<Shape> generate(Kind kind, unsigned seed, int count, const point3d& start) {
    std::mt19937 random(seed);
    std::vector<Shape> shapes;
    for (int i = 0; i < count; ++i) {
        const double feed = feedOf(kind, random);
        // A feed of 100 gives 100 mm, but from 300 mm/s up the length stays at 300.
        const double length = std::clamp(feed * kLongestSeconds, 0.5, 300.0);
        std::ostringstream name;
        // Three significant digits round the feed and radius in the name: 1234.5 reads 1.23e+03.
        // Use shape.feed for the exact value.
        name.precision(3);
        Shape shape{"", {}, feed, false};
        switch (kind) {
            case Kind::Polyline:
                shape.points = randomPolyline(random, start, length);
                name << "polyline";
                break;
            case Kind::Hairpin:
                shape.points = hairpin(random, start, length, 0.1, 2);
                name << "hairpin";
                break;
            case Kind::FineRun:
                shape.points = fineRun(random, start, length);
                name << "fine run";
                break;
            case Kind::SharpPolyline:
                shape.points = sharpPolyline(random, start, length);
                name << "sharp polyline";
                break;
            case Kind::NarrowHairpin:
                shape.points = hairpin(random, start, length, 0.6, 1.9);
                name << "square hairpin";
                break;
            case Kind::Arc: {
                double radius = 0;
                shape.points = arc(random, start, length, radius);
                shape.curve = true;
                name << "arc R " << radius;
                break;
            }
        }
        name << " of " << shape.points.size() << " points at " << feed << " mm/s (seed " << seed << ", #" << i
             << ")";
        shape.name = name.str();
        shapes.push_back(shape);
    }
    return shapes;
}

}  // namespace shapes
