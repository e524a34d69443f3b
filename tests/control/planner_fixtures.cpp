/*
 * Supplies the motions that the planner tests run, as rows of plain functions: preferences,
 * preparation, the judged motion and, for degenerate paths, the points it may not leave. The order
 * of use matters: adjustPrefs works on the preferences the controller is built from, setUp then
 * changes the live controller and brings it to the start, and the row's run makes the motion.
 * Preparations get a null machine on the simulation, so those that touch the drives check for it.
 * The motions are laid out from one origin, which keeps them inside the travel limits set in
 * adjustPrefs.
 */
#include "tests/control/planner_fixtures.h"

#include "config/qorcontrol_prefs.h"
#include "tests/control/stop_fixture.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace invariants {

namespace {

constexpr int kRawDrive = 9;

point3d origin() {
    return {kOriginX, kOriginY, 0};
}

// Closed: the fifth point repeats the first, so the path has four edges of 50 mm and ends where it
// began.
std::vector<point3d> square() {
    const double s = 50;
    return {origin(),
            {kOriginX + s, kOriginY, 0},
            {kOriginX + s, kOriginY + s, 0},
            {kOriginX, kOriginY + s, 0},
            origin()};
}

// 10,000 points 0.1 mm apart along X on a wave of 20 mm over 94 mm.
std::vector<point3d> polyline() {
    // The last point lies 999.9 mm on, at X 1199.9, still inside the limit of 1500 from
    // adjustPrefs.
    std::vector<point3d> path;
    for (int i = 0; i < 10000; ++i) {
        const double x = 0.1 * i;
        path.push_back({kOriginX + x, kOriginY + 20 * std::sin(x / 15), 0});
    }
    return path;
}

// Fields not named here keep the values of restingPathPoint, so a point carries no unset data. The
// angles are in radians.
PathPoint pathPoint(double x, double y, double a, double b, double c, double f) {
    PathPoint p = restingPathPoint();
    p.x = x;
    p.y = y;
    p.z = 0;
    p.a = a;
    p.b = b;
    p.c = c;
    p.f = f;
    return p;
}

// The last leg is only 7.1 mm long in XY while C turns back by 2 rad, so there the rotation, not
// the travel, asks the most.
std::vector<PathPoint> turning() {
    return {pathPoint(kOriginX, kOriginY, 0, 0, 0, 200),
            pathPoint(kOriginX + 20, kOriginY, 0.5, 0.2, 1.0, 200),
            pathPoint(kOriginX + 20, kOriginY + 30, 1.0, 0.6, 2.5, 200),
            pathPoint(kOriginX + 25, kOriginY + 35, 0.2, 0.1, 0.5, 200)};
}

// The points' Z is dropped, since pathPoint sets it to 0; the paths passed in here are flat.
std::vector<PathPoint> sixAxis(const std::vector<point3d>& points, double f) {
    std::vector<PathPoint> path;
    for (const point3d& p : points) {
        path.push_back(pathPoint(p.x, p.y, 0, 0, 0, f));
    }
    return path;
}

void path3D(QorControlFeed& c, const std::vector<point3d>& path, double v, bool tool = false) {
    c.movePath3D(int(path.size()), path.data(), v, true, tool);
}

// Taken by value, so the pointer handed on is to this call's own points and the caller's stay as
// they were.
void path6D(QorControlFeed& c, std::vector<PathPoint> path) {
    c.movePath6D(int(path.size()), path.data(), true);
}

// Has the signature of Fixture::prepare, so that it can stand in the table itself; the machine is
// not needed.
void toOrigin(QorControlFeed& c, testsupport::SimMachineDriver*) {
    c.moveLine3D(origin(), 500, false, 0);
}

// Runs after the common preferences, so the spline interpolator that adjustPrefs turned on ends up
// off here.
void sixAxisPrefs(QorControlPrefs& p) {
    p.enable_a_axis = true;
    p.enable_b_axis = true;
    p.c_rot_limit = 720;
    p.spline_interpolator = false;
}

void knifePrefs(QorControlFeed& c, testsupport::SimMachineDriver* machine) {
    // The approach is made before the knife is set up, so it runs as a plain move.
    toOrigin(c, machine);
    c.smoothTolerance = 0.01;
    c.currentTool = 1;
    c.tangentialTool = true;
    c.tools[1].tangential = true;
    c.autoToolZ = false;
}

// The probing sensor: on from 5 mm on in X, whichever way the drive counts.
constexpr int kProbeSensor = 30;

// Reads the drive's position as the zero of the sensor, so the move to the origin has to come
// first. Were 5 mm 400 steps and the start at 16000, the switch would be on from 16400 up and from
// 15600 down.
void probeSensor(QorControlFeed& c, testsupport::SimMachineDriver* machine) {
    toOrigin(c, machine);
    QorControlAxis& x = *c.axes[kAxisX];
    x.homeEncoderOffset = 0;
    if (machine) {
        const int64_t here = machine->drivePosition(x.drive);
        const int64_t away = x.toSteps(5);
        // Both numbers are captured by value because the machine keeps the function after this one
        // has returned.
        machine->addSwitch(kProbeSensor, x.drive,
                           [here, away](int64_t p) { return std::llabs(p - here) >= away; });
    }
}

void correctionPrefs(QorControlFeed& c, testsupport::SimMachineDriver* machine) {
    toOrigin(c, machine);
    c.splineInterpolator = false;
    c.workingAccTime = 20;
}

void rawIntensity(QorControlFeed& c, testsupport::SimMachineDriver* machine) {
    toOrigin(c, machine);
    c.intensityChannels[c.intensityChannel].interpAxis = kRawDrive;
}

void jogPrefs(QorControlFeed& c, testsupport::SimMachineDriver* machine) {
    toOrigin(c, machine);
    c.plcAxisRequest.store({'1', 0, 0, -1, -1});
    if (machine) {
        machine->setQueueWaitTakesTime(true);
    }
}

// A press of X+ for one step of 5 mm, the jog ended after three seconds; only on a clock that runs
// the operator's events (the simulation has none, so it jogs nothing).
void jogStep(QorControlFeed& c) {
    auto* clock = dynamic_cast<stoptest::EventClock*>(&platform::currentClock());
    if (!clock) {
        return;
    }
    // The events are set before jog() is called, because jog() runs in a loop of its own and
    // returns only when it ends. They hold c by reference, so the controller has to outlive them.
    clock->after(5, [&c] {
        // Here x = 1 is the press of X+ and f = 5 the step in mm, not a position and a feed.
        c.lastCommandedPoint.x = 1;
        c.lastCommandedPoint.f = 5;
        c.lastCommandedPoint.s = 0;
    });
    clock->after(3000, [&c] { c.manualStopRequested = true; });
    c.jog();
}

void manualPrefs(QorControlFeed& c, testsupport::SimMachineDriver* machine) {
    toOrigin(c, machine);
    c.beginWork(c.running);
    c.mustHome = false;
    // X and Y are the axes for which manualMotion gives a target.
    for (int i : {kAxisX, kAxisY}) {
        c.axes[i]->homeSteps = 0;
        c.axes[i]->homeEncoderOffset = 0;
    }
}

// The operator's target 10 mm on in X, the motion ended after a second.
void manualMotion(QorControlFeed& c) {
    auto* clock = dynamic_cast<stoptest::EventClock*>(&platform::currentClock());
    if (!clock) {
        return;
    }
    // Y is set to where it already stands, so that only X has a way to go.
    clock->after(1, [&c] {
        c.lastCommandedPoint.x = kOriginX + 10;
        c.lastCommandedPoint.y = kOriginY;
    });
    clock->after(1000, [&c] { c.manualStopRequested = true; });
    c.manualMotion();
}

// The caps on the look-ahead's acceleration, well below the axes' own limits: the path's (a roll's
// feed moves under it) and the current tool's, which holds for cutting moves.
constexpr double kPathAccCap = 1000;
constexpr double kToolAccCap = 800;
// A cap low enough that a fast circle's turn alone would take more than it.
constexpr double kLowAccCap = 300;

void pathAccCapped(QorControlFeed& c, testsupport::SimMachineDriver* machine) {
    // The cap comes after the approach, which therefore runs without it. A row that uses this must
    // name the same cap as its accelerationCap, or the motion is judged against the wrong limit.
    toOrigin(c, machine);
    c.pathAccLimit = kPathAccCap;
}

void toolAccCapped(QorControlFeed& c, testsupport::SimMachineDriver* machine) {
    toOrigin(c, machine);
    c.currentTool = 1;
    // The limit belongs to tool 1, so it counts only with currentTool set to 1 as above.
    c.tools[1].accLimit = kToolAccCap;
}

std::vector<point3d> onePoint() {
    return {origin()};
}

std::vector<point3d> repeatedPoints() {
    return {origin(), origin(), origin()};
}

// Five segments, of which only two have a length, 10 mm each. The repeats lie both inside the path
// and at its very end.
std::vector<point3d> zeroLengthSegments() {
    const point3d a{kOriginX + 10, kOriginY, 0};
    const point3d b{kOriginX + 10, kOriginY + 10, 0};
    return {origin(), a, a, a, b, b};
}

}  // namespace

// Gives count + 1 points; count must be at least 1, as it divides. For spiral(1000, 5, 50, 5) the
// point i = 500 has f = 0.5, radius 27.5 and angle 5 pi, which puts it at X 200 - 50 - 27.5 =
// 122.5. With equal radii and one turn it is a circle that closes on the origin.
std::vector<point3d> spiral(int count, double turns, double startRadius, double endRadius) {
    std::vector<point3d> path;
    for (int i = 0; i <= count; ++i) {
        const double f = double(i) / count;
        const double r = startRadius + (endRadius - startRadius) * f;
        const double a = 2 * M_PI * turns * f;
        path.push_back({kOriginX - startRadius + r * std::cos(a), kOriginY + r * std::sin(a), 0});
    }
    return path;
}

// The tables are flattened before prepare, so the approach already runs on them.
void setUp(const Fixture& fixture, QorControlFeed& c, testsupport::SimMachineDriver* machine) {
    // Flat: the gain of row 1 at every speed, so each axis accelerates at its limit at any speed.
    for (QorControlAxis* axis : c.axes) {
        AxisFields::SpeedTorqueRow* table = axis->speedTorqueTable;
        // Row 0 is left alone and row 1 is the source, so the copying starts at row 2.
        for (int k = 2; k < QorControlAxis::kTorqueRows; ++k) {
            table[k].factor = table[1].factor;
        }
    }
    fixture.prepare(c, machine);
}

void adjustPrefs(const Fixture& fixture, QorControlPrefs& p) {
    p.enable_mode_3d = true;
    p.limit_min = {0, 0, -50};
    p.limit_max = {1500, 1000, 50};
    p.enable_orient = true;
    p.spline_interpolator = true;
    // The fixture's own changes come last so that they win over the common ones.
    if (fixture.adjust) {
        fixture.adjust(p);
    }
}

// Built on the first call and kept, so references to rows stay valid. The names are keys: the
// tests look up time bounds and allowed excesses by them, so a renamed row needs its entries
// renamed too. A row without a last value keeps the accelerationCap of HUGE_VAL, which is no cap.
const std::vector<Fixture>& fixtures() {
    static const std::vector<Fixture> table = {
        {"short line", nullptr, toOrigin,
         [](QorControlFeed& c) {
             // 0.58 mm would take 1.2 ms at 500 mm/s, less than one tick at 500 ticks a second.
             c.moveLine3D({kOriginX + 0.5, kOriginY + 0.3, 0}, 500, false, 0);
         },
         nullptr},
        {"long line", nullptr, toOrigin,
         [](QorControlFeed& c) {
             c.moveLine3D({kOriginX + 800, kOriginY + 500, 20}, 10000, false, 0);
         },
         nullptr},
        {"square", nullptr, toOrigin, [](QorControlFeed& c) { path3D(c, square(), 200); }, nullptr},
        {"circle", nullptr, toOrigin, [](QorControlFeed& c) { path3D(c, spiral(360, 1, 50, 50), 300); },
         nullptr},
        {"spiral", nullptr, toOrigin, [](QorControlFeed& c) { path3D(c, spiral(1000, 5, 50, 5), 300); },
         nullptr},
        {"polyline", nullptr, toOrigin, [](QorControlFeed& c) { path3D(c, polyline(), 300); }, nullptr},
        {"knife square", nullptr, knifePrefs, [](QorControlFeed& c) { path3D(c, square(), 200, true); },
         nullptr},
        {"6-D A, B, C", sixAxisPrefs, toOrigin, [](QorControlFeed& c) { path6D(c, turning()); }, nullptr},
        {"6-D circle", sixAxisPrefs, toOrigin,
         [](QorControlFeed& c) { path6D(c, sixAxis(spiral(360, 1, 50, 50), 300)); }, nullptr},
        {"point move", nullptr, toOrigin,
         [](QorControlFeed& c) { c.moveToPoint(pathPoint(kOriginX + 40, kOriginY - 30, 0, 0, 0, 300), 300); },
         nullptr},
        {"C turn", nullptr, toOrigin,
         [](QorControlFeed& c) {
             const point3d q{kOriginX + 3, kOriginY, 0};
             c.positionCAxis(M_PI / 2, &q);
         },
         nullptr},
        {"oriented move", nullptr, toOrigin,
         [](QorControlFeed& c) {
             const point3d q{kOriginX + 20, kOriginY, 0};
             c.moveWithOrientation(M_PI / 3, 10, &q);
         },
         nullptr},
        {"probing move", nullptr, probeSensor,
         [](QorControlFeed& c) {
             // The sensor comes on 5 mm from the start, 15 mm short of this target.
             const point3d target{kOriginX + 20, kOriginY, 0};
             point3d result;
             c.driveMoveTo(&target, &result, 20, kProbeSensor, kProbeSensor);
         },
         nullptr},
        {"PLC correction feed", nullptr, correctionPrefs,
         [](QorControlFeed& c) {
             // The target is in place before the flag announces it; the correction is then fed
             // while delay() waits.
             c.correctionTarget.z = 0.5;
             c.correctionPending = true;
             c.delay(400);
         },
         nullptr},
        {"raster line", nullptr, rawIntensity,
         [](QorControlFeed& c) {
             // 10 mm of run-in, 50 mm of line for 50 values, so 1 mm each, and 10 mm of run-out.
             point3d runOut{kOriginX + 70, kOriginY, 0};
             double lag = 0;
             c.rasterLine({kOriginX + 10, kOriginY, 0}, {kOriginX + 60, kOriginY, 0}, runOut, 200,
                          std::vector<uint8_t>(50, 128), lag);
         },
         nullptr},
        {"scan line", nullptr, toOrigin,
         [](QorControlFeed& c) {
             c.scanLine({kOriginX + 50, kOriginY + 20, 0}, 150, {0, 0.5, 1, 0.5});
         },
         nullptr},
        {"jog step", nullptr, jogPrefs, jogStep, nullptr},
        {"manual motion", nullptr, manualPrefs, manualMotion, nullptr},
        {"one point", nullptr, toOrigin, [](QorControlFeed& c) { path3D(c, onePoint(), 200); }, onePoint},
        {"repeated points", nullptr, toOrigin, [](QorControlFeed& c) { path3D(c, repeatedPoints(), 200); },
         repeatedPoints},
        {"zero-length segments", nullptr, toOrigin,
         [](QorControlFeed& c) { path3D(c, zeroLengthSegments(), 200); }, zeroLengthSegments},
        {"6-D one point", sixAxisPrefs, toOrigin,
         [](QorControlFeed& c) { path6D(c, sixAxis(onePoint(), 200)); }, onePoint},
        {"6-D zero-length segments", sixAxisPrefs, toOrigin,
         [](QorControlFeed& c) { path6D(c, sixAxis(zeroLengthSegments(), 200)); }, zeroLengthSegments},
        {"path-capped square", nullptr, pathAccCapped, [](QorControlFeed& c) { path3D(c, square(), 200); },
         nullptr, kPathAccCap},
        {"path-capped line", nullptr, pathAccCapped,
         [](QorControlFeed& c) {
             // 116.6 mm from rest to rest at 1000 mm/s^2 peaks near sqrt(1000 * 116.6) = 341 mm/s,
             // so the cap and not the feed of 2000 shapes the move.
             c.moveLine3D({kOriginX + 100, kOriginY + 60, 0}, 2000, false, 0);
         },
         nullptr, kPathAccCap},
        {"path-capped raster line", nullptr,
         [](QorControlFeed& c, testsupport::SimMachineDriver* machine) {
             rawIntensity(c, machine);
             c.pathAccLimit = kPathAccCap;
         },
         [](QorControlFeed& c) {  // with run-in and run-out long enough to reach 200 mm/s under the cap
             // Reaching 200 mm/s takes 200^2 / (2 * 1000) = 20 mm, and both ends have 30 mm; the
             // 10 mm of the uncapped row would be too short.
             point3d runOut{kOriginX + 110, kOriginY, 0};
             double lag = 0;
             c.rasterLine({kOriginX + 30, kOriginY, 0}, {kOriginX + 80, kOriginY, 0}, runOut, 200,
                          std::vector<uint8_t>(50, 128), lag);
         },
         nullptr, kPathAccCap},
        {"tool-capped circle", nullptr, toolAccCapped,
         [](QorControlFeed& c) { path3D(c, spiral(360, 1, 50, 50), 300); }, nullptr, kToolAccCap},
        {"tool-capped short line", nullptr, toolAccCapped,
         [](QorControlFeed& c) {
             // Over 4.1 mm at 800 mm/s^2 the peak is about 57 mm/s, far below the feed of 500.
             c.moveLine3D({kOriginX + 4, kOriginY + 1, 0}, 500, false, 0);
         },
         nullptr, kToolAccCap},
        {"tool-capped scan line", nullptr, toolAccCapped,
         [](QorControlFeed& c) {
             c.scanLine({kOriginX + 50, kOriginY + 20, 0}, 150, {0, 0.5, 1, 0.5});
         },
         nullptr, kToolAccCap},
        {"path-capped fast circle", nullptr,
         [](QorControlFeed& c, testsupport::SimMachineDriver* machine) {
             toOrigin(c, machine);
             // At 1000 mm/s a radius of 50 mm needs 1000^2 / 50 = 20000 mm/s^2 toward the centre.
             // Under a cap of 300 the turn allows at most sqrt(300 * 50) = 122 mm/s, so the
             // planner has to slow down for the bend itself.
             c.pathAccLimit = kLowAccCap;
         },
         [](QorControlFeed& c) { path3D(c, spiral(360, 1, 50, 50), 1000); }, nullptr, kLowAccCap},
    };
    return table;
}

}  // namespace invariants
