// The one table of motions the planner invariants run: every planner of the controller over lines,
// paths and moves, with the degenerate paths that must give no motion past their end.
#pragma once

#include "control/controller_feed.h"
#include "tests/support/drivers/sim_machine_driver.h"

#include <cmath>
#include <vector>

namespace invariants {

constexpr double kOriginX = 200;
constexpr double kOriginY = 200;

struct Fixture {
    const char* name;
    void (*adjust)(QorControlPrefs&);  // beside the common preferences; may be none
    // Settings and the move to the fixture's start, not judged. machine: none on the simulation.
    void (*prepare)(QorControlFeed&, testsupport::SimMachineDriver* machine);
    void (*run)(QorControlFeed&);  // the judged motion
    // A degenerate path's points, which its motion may not leave: it may move nothing at all.
    std::vector<point3d> (*degenerate)();
    // The most X, Y and Z may speed up or brake by (mm/s^2), where the move lowers their limits.
    double accelerationCap = HUGE_VAL;
};

// From the origin round a centre startRadius to its left, the radius going linearly to endRadius:
// count points after the first.
std::vector<point3d> spiral(int count, double turns, double startRadius, double endRadius);
// Every fixture (jog steps and manual motion run through loops of their own and come last).
const std::vector<Fixture>& fixtures();
// The controller's torque tables made flat, then the fixture's own preparation.
void setUp(const Fixture& fixture, QorControlFeed& c, testsupport::SimMachineDriver* machine);
// The preferences every fixture starts from, then its own.
void adjustPrefs(const Fixture& fixture, QorControlPrefs& prefs);

}  // namespace invariants
