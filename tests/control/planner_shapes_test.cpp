// Every planner over generated shapes, as a new user's programs would run them on the simulated
// machine (axes of 1250 mm/s, 5000 mm/s^2 up, 6000 down, 0.0122 mm steps) at both tick rates,
// judged by the one motion checker: no axis speeds up, brakes or runs beyond its limits (nor X, Y, Z
// beyond the path's cap), the move ends on its target step, every sample stays within the path
// tolerance, and a shape never takes longer at a higher feed.
#include "tests/control/invariant_rig.h"
#include "tests/control/planner_fixtures.h"
#include "tests/control/shape_generator.h"
#include "tests/control/time_bound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace {

using invariants::kFactorTolerance;
using invariants::kRates;
using shapes::Kind;
using shapes::Shape;
using testsupport::MotionReport;

constexpr point3d kShapeStart{700, 500, 0};  // room for 300 mm every way on the table
constexpr double kPathCap = 1000;            // mm/s^2, well below the axes' own
constexpr int kShapesPerRun = 4;
constexpr double kTimeTolerance = 1e-9;  // s

enum class Planner { MovePath, MovePath3D, MovePath6D, MoveTo, Jog };

struct Setting {
    Planner planner;
    bool spline;  // the spline interpolator (the jog: its three-axis mode)
    double cap;   // the path's acceleration cap, mm/s^2
    const char* name;
};
// The six-axis planner (through movePath and moveTo with the spline interpolator off as well), the
// spline planner's movePath3D, movePath (sections split at sharp corners, each starting as the one
// before lands) with and without a path cap, and moveTo, and the jog in both modes. The capped
// six-axis path runs only the circles (its generated shapes take long).
const Setting kSettings[] = {
    {Planner::MovePath6D, false, kPathCap, "movePath6D_capped"},
    {Planner::MovePath, false, HUGE_VAL, "movePath_filtered"},
    {Planner::MovePath6D, false, HUGE_VAL, "movePath6D"},
    {Planner::MoveTo, false, HUGE_VAL, "moveTo_filtered"},
    {Planner::MoveTo, false, kPathCap, "moveTo_filtered_capped"},
    {Planner::MovePath3D, true, HUGE_VAL, "movePath3D"},
    {Planner::MovePath, true, HUGE_VAL, "movePath_spline"},
    {Planner::MovePath, true, kPathCap, "movePath_spline_capped"},
    {Planner::MoveTo, true, HUGE_VAL, "moveTo_spline"},
    {Planner::Jog, true, HUGE_VAL, "jog_three_axis"},
    {Planner::Jog, false, HUGE_VAL, "jog_filtered"},
    {Planner::MovePath3D, true, kPathCap, "movePath3D_capped"},
};
constexpr size_t kPathSettings = 3;  // the first rows: the paths
constexpr size_t kFirstGenerated = 1;
constexpr size_t kLastGenerated = std::size(kSettings) - 1;  // the capped spline path runs tight turns only

size_t settingIndex(const std::string& name) {
    return size_t(std::find_if(std::begin(kSettings), std::end(kSettings),
                               [&name](const Setting& s) { return name == s.name; }) -
                  std::begin(kSettings));
}

const Setting& settingNamed(const std::string& name) {
    return kSettings[settingIndex(name)];
}

void toShapeStart(QorControlFeed& c, testsupport::SimMachineDriver*) {
    c.moveLine3D(kShapeStart, 500, false, 0);
}

// A controller on the simulated machine at a tick rate, standing at the shapes' start.
struct ShapeRun {
    ShapeRun(const Setting& setting, double rate)
        : rig(rate,
              [&setting](QorControlPrefs& p) {
                  invariants::adjustPrefs(kSetUp, p);
                  p.spline_interpolator = setting.spline;
                  // Six axes for the filtered planners; the spline's jog is the three-axis one.
                  p.enable_orient = !setting.spline;
                  p.enable_a_axis = p.enable_b_axis = !setting.spline;
              }),
          c(rig.controller()),
          cap(setting.cap) {
        invariants::setUp(kSetUp, c, &rig.machine());
        c.pathAccLimit = cap < HUGE_VAL ? cap : 0;
        start = rig.position();
        firstSample = rig.recorder().samples.size();
        firstTick = rig.machine().ticks().size();
    }
    size_t samples() { return rig.recorder().samples.size() - firstSample; }
    const PathPoint& sample(size_t i) { return rig.recorder().samples[firstSample + i]; }
    MotionReport report() {
        return testsupport::MotionChecks(c, rig.tickRate(), cap)
            .check(rig.record(start, firstSample, firstTick));
    }

    static inline const invariants::Fixture kSetUp{"shape", nullptr, toShapeStart, nullptr, nullptr};
    invariants::InvariantRig rig;
    invariants::FilterCheckedFeed& c;
    double cap;
    PathPoint start;
    size_t firstSample = 0, firstTick = 0;
};

// A jog of the shape's first leg: X, Y or both held for a step of its length (0.5 mm and more) at
// up to the step's speed, the jog closed once it has surely ended.
void jogShapeStep(QorControlFeed& c, const Shape& shape) {
    auto* clock = dynamic_cast<stoptest::EventClock*>(&platform::currentClock());
    ASSERT_NE(clock, nullptr);
    const point3d& a = shape.points[0];
    const point3d& b = shape.points[1];
    const double length = std::max(0.5, std::hypot(b.x - a.x, b.y - a.y));
    const double dx = b.x > a.x + 1 ? 1 : b.x < a.x - 1 ? -1 : 0;
    const double dy = b.y > a.y + 1 ? 1 : b.y < a.y - 1 ? -1 : 0;
    clock->after(5, [&c, dx, dy, length] {
        c.lastCommandedPoint.x = dx == 0 && dy == 0 ? 1 : dx;
        c.lastCommandedPoint.y = dy;
        c.lastCommandedPoint.f = length;
        c.lastCommandedPoint.s = 0;
    });
    clock->after(5000, [&c] { c.manualStopRequested = true; });
    c.jog();
}

std::vector<PathPoint> sixAxisPath(const std::vector<point3d>& points, double feed) {
    std::vector<PathPoint> path;
    for (const point3d& p : points) {
        PathPoint q = restingPathPoint();
        q.x = p.x;
        q.y = p.y;
        q.z = p.z;
        q.a = q.b = q.c = 0;
        q.f = feed;
        path.push_back(q);
    }
    return path;
}

// The programmed path the planner was given.
std::vector<point3d> run(ShapeRun& r, const Setting& setting, const Shape& shape) {
    QorControlFeed& c = r.c;
    const std::vector<point3d>& p = shape.points;
    switch (setting.planner) {
        case Planner::MovePath: {
            PointList list;
            list.count = int(p.size());
            list.points = p;
            c.movePath(list, shape.feed, shape.feed, true);
            return p;
        }
        case Planner::MovePath6D: {
            std::vector<PathPoint> path = sixAxisPath(p, shape.feed);
            c.movePath6D(int(path.size()), path.data(), true);
            return p;
        }
        case Planner::MovePath3D:
            c.movePath3D(int(p.size()), p.data(), shape.feed, true, false);
            return p;
        case Planner::MoveTo:
            c.moveTo(p.back(), shape.feed);
            return {p.front(), p.back()};
        case Planner::Jog:
            c.plcAxisRequest.store({'1', 0, 0, -1, -1});
            r.rig.machine().setQueueWaitTakesTime(true);
            jogShapeStep(c, shape);
            return {};
    }
    return {};
}

// The farthest any sample lies from the path (mm): each sample against the segments within 64 of the
// one the last sample was nearest, so a path of fine chords costs little and a short one (which may
// cross itself) is judged against all of it.
double farthestFromPath(ShapeRun& r, const std::vector<point3d>& path) {
    constexpr size_t kAround = 64;
    if (path.size() < 2) {
        return 0;
    }
    double worst = 0;
    size_t along = 0;
    for (size_t i = 0; i < r.samples(); ++i) {
        double nearest = HUGE_VAL;
        const size_t from = along > kAround ? along - kAround : 0;
        const size_t to = along + kAround;
        for (size_t j = from; j + 1 < path.size() && j < to; ++j) {
            const double d =
                invariants::distanceToSegment(invariants::xyzOf(r.sample(i)), path[j], path[j + 1]);
            if (d < nearest) {
                nearest = d;
                along = j;
            }
        }
        worst = std::max(worst, nearest);
    }
    return worst;
}

// The farthest a sample may lie from the path: the smoothing tolerance, with a margin for the samples
// between the points the planners aim at; at a corner of the six-axis path the curve blend radius,
// which the filter's blend keeps to.
double pathTolerance(const QorControl& c, const Setting& setting, const Shape& shape) {
    constexpr double kMargin = 0.05;  // mm
    const double tolerance = c.smoothTolerance + kMargin;
    return shape.curve || setting.spline ? tolerance : std::max(tolerance, c.curveBlendMaxRadius);
}

struct Timing {
    double seconds;  // on the emitted ticks
    double least;    // the path's lower bound
};

// The seconds a shape takes, with every rule judged on the way.
Timing timed(const Setting& setting, double rate, const Shape& shape) {
    ShapeRun r(setting, rate);
    const std::vector<point3d> path = run(r, setting, shape);
    const MotionReport report = r.report();
    const double off = farthestFromPath(r, path);
    std::ostringstream what;
    what << setting.name << " @ " << rate << ": " << shape.name << "\n" << report.describe();
    const bool moves = path.size() < 2 ||
                       std::hypot(path.back().x - path.front().x, path.back().y - path.front().y) > 0 ||
                       path.size() > 2;
    EXPECT_TRUE(r.samples() > 0 || !moves) << what.str();
    EXPECT_EQ(report.endpointSteps.excess, 0) << what.str();
    EXPECT_LE(report.accelerationFactor.excess, kFactorTolerance) << what.str();
    EXPECT_LE(report.speed.excess, MotionReport::kTolerance) << what.str();
    EXPECT_LE(off, pathTolerance(r.c, setting, shape)) << what.str();
    const Timing timing{double(r.samples()) / rate,
                        path.size() < 2 ? 0 : shapes::leastSeconds(r.c, path, shape.feed, shape.curve)};
    std::printf("%s @ %g: %s: velocity change %.4g, %.4g mm off the path, %.4g s (%.3g times the bound)\n",
                setting.name, rate, shape.name.c_str(), report.accelerationFactor.excess, off, timing.seconds,
                timing.seconds / timing.least);
    return timing;
}

double judged(const Setting& setting, double rate, const Shape& shape) {
    return timed(setting, rate, shape).seconds;
}

using Parameters = std::tuple<size_t, double, Kind>;

class PlannerShapes : public ::testing::TestWithParam<Parameters> {
  protected:
    const Setting& setting = kSettings[std::get<0>(GetParam())];
    const double rate = std::get<1>(GetParam());
    const Kind kind = std::get<2>(GetParam());
};

std::string rateName(double rate) {
    return rate > 1000 ? "_bus" : "_500";
}

std::string shapeTestName(const ::testing::TestParamInfo<Parameters>& info) {
    static const char* const kinds[] = {"_polylines", "_hairpins",        "_fine_runs",
                                        "_arcs",      "_sharp_polylines", "_square_hairpins"};
    return kSettings[std::get<0>(info.param)].name + rateName(std::get<1>(info.param)) +
           kinds[int(std::get<2>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(
    Generated, PlannerShapes,
    ::testing::Combine(::testing::Range<size_t>(kFirstGenerated, kLastGenerated), ::testing::ValuesIn(kRates),
                       ::testing::Values(Kind::Polyline, Kind::Hairpin, Kind::FineRun, Kind::Arc)),
    shapeTestName);

TEST_P(PlannerShapes, KeepTheLimitsAndThePath) {
    const unsigned seed = 148 + unsigned(kind) * 7 + unsigned(rate);
    for (const Shape& shape : shapes::generate(kind, seed, kShapesPerRun, kShapeStart)) {
        judged(setting, rate, shape);
    }
}

// Shapes that broke the limits beyond the generated ones: a pointed hairpin given to the spline
// planner whole (its tip turned at 7.7 times the acceleration), and the six-axis planner slow on
// fine chords.
struct Case {
    const char* setting;  // a name in kSettings
    Shape shape;
};

std::vector<point3d> pointedHairpin(double width, double leg) {
    const point3d& s = kShapeStart;
    return {s, {s.x + leg, s.y, s.z}, {s.x, s.y + width, s.z}};
}

std::vector<point3d> fineChords(double length) {
    std::vector<point3d> points;
    for (double x = 0; x <= length + 1e-9; x += 0.01) {
        points.push_back({kShapeStart.x + x, kShapeStart.y + 0.2 * std::sin(x), kShapeStart.z});
    }
    return points;
}

class PlannerShapesCases : public ::testing::TestWithParam<double> {};

INSTANTIATE_TEST_SUITE_P(Rates, PlannerShapesCases, ::testing::ValuesIn(kRates),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return rateName(info.param).substr(1);
                         });

TEST_P(PlannerShapesCases, KeepTheLimitsAndThePath) {
    const Case cases[] = {
        {"movePath3D", {"pointed hairpin 0.16 mm wide at 5 mm/s", pointedHairpin(0.16, 10), 5, false}},
        {"movePath3D", {"pointed hairpin 0.16 mm wide at 50 mm/s", pointedHairpin(0.16, 10), 50, false}},
        {"movePath3D", {"pointed hairpin 0.16 mm wide at 500 mm/s", pointedHairpin(0.16, 10), 500, false}},
        {"movePath_spline", {"pointed hairpin 0.16 mm wide at 50 mm/s", pointedHairpin(0.16, 10), 50, false}},
        {"movePath_spline_capped",
         {"pointed hairpin 0.16 mm wide at 50 mm/s", pointedHairpin(0.16, 10), 50, false}},
        {"movePath6D", {"fine chords at 0.5 mm/s", fineChords(0.5), 0.5, true}},
        {"movePath6D", {"fine chords at 2 mm/s", fineChords(2), 2, true}},
        {"movePath6D", {"fine chords at 10 mm/s", fineChords(5), 10, true}},
        {"movePath6D", {"fine chords at 40 mm/s", fineChords(5), 40, true}},
        {"movePath6D_capped", {"fine chords at 2 mm/s", fineChords(2), 2, true}},
        {"movePath6D_capped", {"fine chords at 40 mm/s", fineChords(5), 40, true}},
    };
    for (const Case& c : cases) {
        judged(settingNamed(c.setting), GetParam(), c.shape);
    }
}

// Circles that the output filter's window once averaged away: the faster feeds must neither leave
// the circle nor take longer.
class PlannerShapesByFeed : public ::testing::TestWithParam<std::tuple<size_t, double>> {};

INSTANTIATE_TEST_SUITE_P(Circles, PlannerShapesByFeed,
                         ::testing::Combine(::testing::Range<size_t>(0, kPathSettings),
                                            ::testing::ValuesIn(kRates)),
                         [](const ::testing::TestParamInfo<std::tuple<size_t, double>>& info) {
                             return kSettings[std::get<0>(info.param)].name +
                                    rateName(std::get<1>(info.param));
                         });

TEST_P(PlannerShapesByFeed, TakeNoLongerAtAFasterFeed) {
    const Setting& setting = kSettings[std::get<0>(GetParam())];
    const double rate = std::get<1>(GetParam());
    const std::vector<double> radii =
        setting.cap < HUGE_VAL ? std::vector<double>{50} : std::vector<double>{50, 113};
    for (double radius : radii) {
        double before = HUGE_VAL;
        for (double feed : {300.0, 1000.0, 2000.0}) {
            std::ostringstream name;
            name << "circle R " << radius << " of 360 chords at " << feed << " mm/s";
            const Shape shape{name.str(), shapes::circle(kShapeStart, radius, 1), feed, true};
            const double seconds = judged(setting, rate, shape);
            EXPECT_LE(seconds, before + kTimeTolerance)
                << setting.name << " @ " << rate << ": " << shape.name;
            before = seconds;
        }
    }
}

// Sharp turns at high feed, which the spline planners once rounded up to 2 mm off the chords, turning
// at up to 1.11 times the acceleration: the spline planners' polylines of 10-21 legs with 4-13 sharp
// turns at 2000 mm/s and square hairpins 0.6-1.9 mm wide at 630-2000 mm/s.
INSTANTIATE_TEST_SUITE_P(Sharp, PlannerShapes,
                         ::testing::Combine(::testing::Values<size_t>(5, 6), ::testing::ValuesIn(kRates),
                                            ::testing::Values(Kind::SharpPolyline, Kind::NarrowHairpin)),
                         shapeTestName);

// The same sharp polylines under a path cap, which the roll feed sets for its feed move: their turns
// once took X or Y past the cap by up to 1.11 times.
INSTANTIATE_TEST_SUITE_P(SharpCapped, PlannerShapes,
                         ::testing::Combine(::testing::Values(settingIndex("movePath3D_capped"),
                                                              settingIndex("movePath_spline_capped")),
                                            ::testing::ValuesIn(kRates),
                                            ::testing::Values(Kind::SharpPolyline)),
                         shapeTestName);

// Turns tighter than the spline path's pins could space: pointed hairpins out 100 mm, on by a tip leg
// of 0.02-0.3 mm and back to 0.5-10 mm beside the start (their tips turned at up to 12.6 times the
// acceleration), and a leg of 1e-5 or 1e-4 mm across a sharp turn (up to 8.4 times), with and
// without a path cap.
std::vector<point3d> tippedHairpin(double tip, double width) {
    const point3d& s = kShapeStart;
    return {s, {s.x + 100, s.y, s.z}, {s.x + 100 + tip, s.y, s.z}, {s.x, s.y + width, s.z}};
}

std::vector<point3d> legAcrossTurn(double leg) {
    const point3d& s = kShapeStart;
    return {s, {s.x + 50, s.y, s.z}, {s.x + 50, s.y + leg, s.z}, {s.x, s.y + 5, s.z}};
}

std::vector<Shape> tightTurns() {
    std::vector<Shape> turns;
    for (double feed : {100.0, 600.0, 2000.0}) {
        for (double tip : {0.02, 0.05, 0.3}) {
            for (double width : {0.5, 2.0, 10.0}) {
                std::ostringstream name;
                name << "pointed hairpin " << width << " mm wide, tip leg " << tip << " mm, at " << feed
                     << " mm/s";
                turns.push_back({name.str(), tippedHairpin(tip, width), feed, false});
            }
        }
    }
    for (double feed : {600.0, 2000.0}) {
        for (double leg : {1e-5, 1e-4}) {
            std::ostringstream name;
            name << "leg of " << leg << " mm across a sharp turn at " << feed << " mm/s";
            turns.push_back({name.str(), legAcrossTurn(leg), feed, false});
        }
    }
    return turns;
}

class PlannerShapesTightTurns : public ::testing::TestWithParam<std::tuple<const char*, double>> {};

INSTANTIATE_TEST_SUITE_P(Spline, PlannerShapesTightTurns,
                         ::testing::Combine(::testing::Values("movePath3D", "movePath3D_capped",
                                                              "movePath_spline", "movePath_spline_capped"),
                                            ::testing::ValuesIn(kRates)),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, double>>& info) {
                             return std::get<0>(info.param) + rateName(std::get<1>(info.param));
                         });

TEST_P(PlannerShapesTightTurns, KeepTheLimitsAndThePath) {
    const auto& [setting, rate] = GetParam();
    for (const Shape& shape : tightTurns()) {
        judged(settingNamed(setting), rate, shape);
    }
}

// The six-axis path at the speed the axes allow: circles and sharp polylines within a few times the
// lower bound of their time, where curves once crawled at the pace of their fine chords and sharp
// polylines took 20 times and more.
class PlannerShapesSixAxisTime : public ::testing::TestWithParam<double> {};

INSTANTIATE_TEST_SUITE_P(Rates, PlannerShapesSixAxisTime, ::testing::ValuesIn(kRates),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return rateName(info.param).substr(1);
                         });

TEST_P(PlannerShapesSixAxisTime, TakeAFewTimesTheLowerBound) {
    // Once 4.1 to 9.6 and 18 to 25 times; the circles are held to the window's rounding (an R 50
    // runs at sqrt(24 r smoothTolerance) / 0.1 s, 173 mm/s), each sharp corner drains the window.
    constexpr double kCircleTimes = 3.5;
    constexpr double kPolylineTimes = 10;
    const Setting& setting = settingNamed("movePath6D");
    std::vector<std::pair<Shape, double>> runs;
    for (double radius : {50.0, 113.0}) {
        for (double feed : {300.0, 2000.0}) {
            std::ostringstream name;
            name << "circle R " << radius << " of 360 chords at " << feed << " mm/s";
            runs.push_back({{name.str(), shapes::circle(kShapeStart, radius, 1), feed, true}, kCircleTimes});
        }
    }
    for (const Shape& shape : shapes::generate(Kind::SharpPolyline, 165, 3, kShapeStart)) {
        runs.push_back({shape, kPolylineTimes});
    }
    for (const auto& [shape, times] : runs) {
        const Timing timing = timed(setting, GetParam(), shape);
        EXPECT_LE(timing.seconds, times * timing.least) << shape.name;
    }
}

}  // namespace
