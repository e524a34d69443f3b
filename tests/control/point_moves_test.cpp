// Point moves on the simulated bus machine: moves to the current point, clamping and speed clamps in
// both interpolation modes, C turned by the blending move; the bus-drive C turn with its approach,
// the X and Y it carries, the encoder check and its corrections; the lifted turn of the orientation;
// and the 3-D planner's turn in place where a limited C axis must jump.
#include "geometry/angles.h"
#include "tests/control/controller_fixture.h"
#include "tests/control/point_path_fixture.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

using namespace pointpath;

// Runs with spline interpolation on unless a subclass says otherwise. The base fixture has already
// moved the head to X 200, Y 200, Z 0 and emptied g_planned before installing its hook, so a test
// finds there just the paths its own moves hand to a planner.
class ControllerPointMoves : public MotionFixture {
  protected:
    explicit ControllerPointMoves(bool spline = true) : MotionFixture(spline) {}
};

// Turns the spline off, so moveTo also goes through the six-axis planner and its clamped speed can
// be read back from points6 in g_planned.
class ControllerPointMovesBlending : public MotionFixture {
  protected:
    ControllerPointMovesBlending() : MotionFixture(false) {}
};

TEST_F(ControllerPointMoves, MoveToTheCurrentPointPushesNoTickButPollsTheAlarms) {
    // The target below is the start point less this offset: X 195 + 5 = 200, Y 203 - 3 = 200, Z -1
    // + 1 = 0. The move therefore asks for where the head already stands, although the numbers
    // passed in differ from its position.
    c.toolOffset = {5, -3, 1};
    // A value other than 0 is needed here: the count falling back to 0 is the evidence that the
    // alarms were polled although no tick went out.
    c.cyclesSinceAlarmPoll = 50;
    const size_t before = ticks();
    c.moveTo({kOriginX - 5, kOriginY + 3, -1}, 100);
    EXPECT_EQ(ticks(), before);
    EXPECT_TRUE(g_planned.empty());
    EXPECT_EQ(c.cyclesSinceAlarmPoll, 0);
}

TEST_F(ControllerPointMoves, TargetsBeyondTheLimitsAreClampedInBothModes) {
    struct Case {
        point3d target;
        point3d reached;
    };
    // The limits are 0 to 1500 in X, 0 to 1000 in Y and -50 to 50 in Z. The first target lies
    // inside and must come through unchanged; the second passes the lower limits of X and Z while
    // Y stays as asked; the third passes the upper limit of each axis.
    const Case cases[] = {
        {{kOriginX + 10, kOriginY - 5, 2}, {kOriginX + 10, kOriginY - 5, 2}},
        {{-20, kOriginY, -80}, {0, kOriginY, -50}},
        {{1600, 1200, 70}, {1500, 1000, 50}},
    };
    // The head is not put back between the modes, so the second one starts from the corner (1500,
    // 1000, 50) where the first ended.
    for (const bool spline : {true, false}) {
        c.splineInterpolator = spline;
        h.prefs().spline_interpolator = spline;
        for (const Case& k : cases) {
            const PathPoint start = h.position();
            // Both marks are taken before the move, so that judge() looks at the samples and ticks
            // of this move and leaves out the earlier ones.
            const size_t firstSample = h.samples().size(), firstTick = ticks();
            c.moveTo(k.target, 500);
            EXPECT_EQ(steps(kAxisX), stepsOf(kAxisX, k.reached.x)) << spline;
            EXPECT_EQ(steps(kAxisY), stepsOf(kAxisY, k.reached.y)) << spline;
            EXPECT_EQ(steps(kAxisZ), stepsOf(kAxisZ, k.reached.z)) << spline;
            const testsupport::MotionReport report = judge(start, firstSample, firstTick);
            EXPECT_TRUE(report.passes()) << spline << "\n" << report.describe();
        }
    }
}

// A speed of 1 is asked for with a start speed of 5. The fastest sample must come close to 5
// without passing it, which shows that the request was raised to the start speed and no further.
TEST_F(ControllerPointMoves, SplineMoveKeepsToTheStartSpeedAtLeast) {
    c.startSpeed = 5;
    const size_t first = h.samples().size();
    c.moveTo({kOriginX + 30, kOriginY, 0}, 1);
    double fastest = 0;
    for (size_t i = first; i < h.samples().size(); ++i) {
        fastest = std::max(fastest, h.samples()[i].f);
    }
    EXPECT_GT(fastest, 4.5);
    EXPECT_LE(fastest, 5 + 1e-9);
}

TEST_F(ControllerPointMovesBlending, SpeedsAreClampedBetweenTheStartSpeedAndTenThousand) {
    struct Case {
        double speed, startSpeed, feed;
    };
    // One case for each outcome: 20000 is cut to 10000, 1 is raised to the start speed of 5, and
    // 200 lies between the bounds and passes unchanged.
    const Case cases[] = {{20000, 3.33, 10000}, {1, 5, 5}, {200, 3.33, 200}};
    for (const Case& k : cases) {
        c.startSpeed = k.startSpeed;
        for (const bool sixAxes : {false, true}) {
            g_planned.clear();
            // The target is set 2 mm on from wherever the last move ended. A fixed X would make
            // the second move of a pair a move to the current point, which plans nothing.
            const double x = at(kAxisX) + 2;
            if (sixAxes) {
                PathPoint target = restingPathPoint();
                target.x = x;
                target.y = kOriginY;
                c.moveToPoint(target, k.speed);
            } else {
                c.moveTo({x, kOriginY, 0}, k.speed);
            }
            ASSERT_EQ(g_planned.size(), 1u) << k.speed;
            ASSERT_EQ(g_planned[0].points6.size(), 2u);
            // The planner gets two points, the start and the target; the clamped speed is the feed
            // of the second.
            EXPECT_EQ(g_planned[0].points6[1].f, k.feed) << k.speed << (sixAxes ? " moveToPoint" : " moveTo");
        }
    }
}

TEST_F(ControllerPointMovesBlending, MoveToPointWithinAThousandthDoesNothing) {
    struct Case {
        double dx;
        bool moves;
    };
    for (const Case& k : {Case{0.0009, false}, Case{0.002, true}}) {
        g_planned.clear();
        PathPoint target = restingPathPoint();
        // Filling the target from the controller's own position leaves dx as the sole difference,
        // so the threshold is tested on X alone. The first case must not move, hence the second
        // starts from the same place.
        c.getPosition(target);
        target.x += k.dx;
        const size_t before = ticks();
        c.moveToPoint(target, 100);
        EXPECT_EQ(!g_planned.empty(), k.moves) << k.dx;
        EXPECT_EQ(ticks() > before, k.moves) << k.dx;
    }
}

TEST_F(ControllerPointMovesBlending, MoveToTurnsCToTheOffsetAndTheCorrection) {
    // The step count is written directly, which puts C at 1 radian without a tick. The move below
    // names no angle, so the turn from 1 to 0.3 + 0.05 = 0.35 can come only from the offset and
    // the correction.
    c.axes[kAxisC]->position = c.axes[kAxisC]->toSteps(1.0);
    c.cOffset = 0.3;
    c.correctionApplied.c = 0.05;
    c.moveTo({kOriginX + 10, kOriginY, 0}, 200);
    EXPECT_EQ(steps(kAxisC), stepsOf(kAxisC, 0.35));
    EXPECT_EQ(steps(kAxisX), stepsOf(kAxisX, kOriginX + 10));
}

TEST_F(ControllerPointMoves, MoveToPointWithCTurnsItOnTheWay) {
    PathPoint target = restingPathPoint();
    target.x = kOriginX + 20;
    target.y = kOriginY + 10;
    target.z = 0;
    target.c = 30 * kRadiansPerDegree;
    c.moveToPoint(target, 200);
    EXPECT_EQ(steps(kAxisX), stepsOf(kAxisX, kOriginX + 20));
    EXPECT_EQ(steps(kAxisY), stepsOf(kAxisY, kOriginY + 10));
    EXPECT_EQ(steps(kAxisC), stepsOf(kAxisC, 30 * kRadiansPerDegree));
}

// The bus-drive C turn.
class ControllerPointMovesCAxis : public ControllerPointMoves {
  protected:
    int cDrive() const { return c.axes[kAxisC]->drive; }
    // The encoder fields are reached through the orientation axis type. The cast is unchecked and
    // relies on the controller having built its C axis as that type.
    QorControlOrientationAxis& cAxis() { return static_cast<QorControlOrientationAxis&>(*c.axes[kAxisC]); }
    // Ticks in which C and X both move.
    int sharedTicks(size_t from) {
        int shared = 0;
        for (size_t t = from; t < ticks(); ++t) {
            // The comparison adds 1 for a tick in which both axes step and 0 otherwise; the
            // direction of the steps does not matter.
            shared += tickSteps(t, kAxisC) != 0 && tickSteps(t, kAxisX) != 0;
        }
        return shared;
    }
};

TEST_F(ControllerPointMovesCAxis, PointNearOrFarIsReachedWithTheTurnAndSmallTurnsLeaveIt) {
    struct Case {
        double away;  // in smoothCheckDist
        double turn;  // degrees
        bool reached;
    };
    // Three check distances away, the point is reached along with a 45 degree turn. At one check
    // distance the size of the turn decides: 22.5 degrees still carries X to the point, 10 degrees
    // turns C and leaves X where it was.
    const Case cases[] = {{3, 45, true}, {1, 45, true}, {1, 22.5, true}, {1, 10, false}};
    for (const Case& k : cases) {
        // C goes back to 0 with no point to travel to, so the angle in the case is the whole turn.
        // The start is read after this, and the move at the end of the loop brings X back for the
        // next case.
        c.positionCAxis(0, nullptr);
        const point3d start{at(kAxisX), at(kAxisY), at(kAxisZ)};
        const point3d q{start.x + k.away * c.smoothCheckDist, start.y, start.z};
        const size_t first = ticks();
        c.positionCAxis(k.turn * kRadiansPerDegree, &q);
        EXPECT_EQ(steps(kAxisC), stepsOf(kAxisC, k.turn * kRadiansPerDegree)) << k.away << " " << k.turn;
        EXPECT_EQ(steps(kAxisX), stepsOf(kAxisX, k.reached ? q.x : start.x)) << k.away << " " << k.turn;
        // Reaching the point is not enough: X has to travel while C turns, so at least one tick
        // must step both. When the point is left alone there may be none.
        EXPECT_EQ(sharedTicks(first) > 0, k.reached) << k.away << " " << k.turn;
        c.moveTo({kOriginX, kOriginY, 0}, 500);
    }
}

TEST_F(ControllerPointMovesCAxis, EncoderThatNeverAgreesIsCorrectedThreeTimesThenStops) {
    // With 4096 counts to a turn, the scripted 1024 reads as 90 degrees while C is sent to 0, so
    // no correction can bring the two together.
    cAxis().feedbackEncoderResolution = 4096;
    cAxis().homeSteps = 0;
    const std::string before = h.log();
    h.machine()->scriptRegister(cDrive(), {1024});  // always a quarter turn
    c.positionCAxis(0, nullptr);
    const std::string lines = h.log().substr(before.size());
    // The whole text is compared, so a fourth correction or any other line fails the test. The
    // first correction is logged as number 2, which is why three of them end at 4.
    EXPECT_EQ(lines,
              "Correcting C Axis Position 2 times\n"
              "Correcting C Axis Position 3 times\n"
              "Correcting C Axis Position 4 times\n");
    EXPECT_TRUE(c.stopRequested);
    EXPECT_TRUE(c.mustHome);

    // The counter is back at 0: the next failing turn again corrects three times.
    c.stopRequested = false;
    const std::string again = h.log();
    c.positionCAxis(0, nullptr);
    EXPECT_EQ(h.log().substr(again.size()).find("Correcting C Axis Position 2 times\n"), 0u);
    EXPECT_TRUE(c.stopRequested);
}

TEST_F(ControllerPointMovesCAxis, EncoderThatAgreesOrATurnEndedByAStopCorrectNothing) {
    cAxis().feedbackEncoderResolution = 4096;
    cAxis().homeSteps = 0;
    struct Case {
        int count;  // what the encoder reads
        bool stop;
    };
    // The first case settles on 0, the angle asked for. The second ends on 1024, a quarter turn
    // off, but with the stop already requested before the turn begins, so the disagreement must
    // not start a correction.
    for (const Case& k : {Case{0, false}, Case{1024, true}}) {
        c.stopRequested = false;
        h.machine()->scriptRegister(cDrive(), {512, 512, k.count});  // an eighth of a turn, then count
        c.stopRequested = k.stop;
        const std::string before = h.log();
        const size_t first = ticks();
        c.positionCAxis(0, nullptr);
        EXPECT_EQ(h.log(), before) << k.count;
        // A stopped turn may send one tick at most; the other may go on while the reading settles,
        // but within 1000 ticks.
        EXPECT_LE(ticks() - first, k.stop ? 1u : 1000u) << k.count;
    }
}

// Comparisons with NaN are false, so a plain range check can let it through, and converting it to
// a step count is undefined. The refusal must come before any motion: X stays too, although the
// point is 1 mm away.
TEST_F(ControllerPointMovesCAxis, AngleThatIsNoNumberIsRefused) {
    const point3d q{kOriginX + 1, kOriginY, 0};
    const size_t before = ticks();
    c.positionCAxis(NAN, &q);
    EXPECT_EQ(ticks(), before);
    EXPECT_NE(h.log().find("C positioning refused: angle nan\n"), std::string::npos);
}

TEST_F(ControllerPointMovesCAxis, LiftedTurnEndsAtItsStartHeightWithTheSpeedsAsFeeds) {
    c.moveTo({kOriginX, kOriginY, -5}, 500);
    c.pathLengthDone = 12.5;
    // The Z of -30 here must have no effect: the head lifts from -5 to 10, turns, and comes down
    // to -5 again, taking just X and Y from this point.
    const point3d q{kOriginX + 4, kOriginY + 3, -30};
    const PathPoint start = h.position();
    const size_t firstSample = h.samples().size(), firstTick = ticks();
    // Drops the path of the positioning move above, so the single path expected below is the lift,
    // the turn and the descent planned as one.
    g_planned.clear();
    c.moveWithOrientation(60 * kRadiansPerDegree, 10, &q);
    EXPECT_EQ(steps(kAxisZ), stepsOf(kAxisZ, start.z));
    EXPECT_EQ(steps(kAxisX), stepsOf(kAxisX, q.x));
    EXPECT_EQ(steps(kAxisY), stepsOf(kAxisY, q.y));
    EXPECT_EQ(steps(kAxisC), stepsOf(kAxisC, 60 * kRadiansPerDegree));
    EXPECT_TRUE(c.autoToolZ);
    EXPECT_FALSE(c.toolSwitching);
    EXPECT_EQ(c.pathLengthDone, 12.5);
    ASSERT_EQ(g_planned.size(), 1u);
    const std::vector<PathPoint>& p = g_planned[0].points6;
    EXPECT_EQ(p[0].z, start.z);
    ASSERT_EQ(p.size(), 40u);
    for (size_t i = 0; i < p.size(); ++i) {
        // The 40 points fall into 11 for the lift (0 to 10), 19 for the turn (11 to 29) and 10 for
        // the descent (30 to 39). The turn runs at half the speed of the other two.
        const bool turning = i >= 11 && i < 30;
        EXPECT_EQ(p[i].f, turning ? c.maxDiameterSpeed / 2 : c.maxDiameterSpeed) << i;
    }
    EXPECT_EQ(p[10].z, 10);
    EXPECT_EQ(p[39].z, start.z);
    const testsupport::MotionReport report = judge(start, firstSample, firstTick);
    EXPECT_TRUE(report.passes()) << report.describe();
}

// A tangential knife whose C axis turns from -180 to 180 degrees only: a path whose heading crosses
// 180 degrees makes C jump back a whole turn, on the spot with the knife out.
TEST_F(ControllerPointMovesCAxis, LimitedCTurnsInPlaceWithTheToolOutAndRestartsSlowly) {
    limitCAxis();
    ToolRecord& t = plainTool();
    t.tangential = true;
    c.tangentialTool = true;
    const point3d o{kOriginX + 40, kOriginY, 0};
    c.moveTo(o, 500);
    // The first leg heads about 170 degrees (10 back, 1.76 up) and the second about -170. Going on
    // the short way would take C to about 190, past its limit of 180, so it has to turn back some
    // 340 degrees instead.
    const std::vector<point3d> path = {o, {o.x - 10, o.y + 1.76, 0}, {o.x - 20, o.y, 0}};
    SampleWatch watch(c, h);
    // Sets the zero for the tick counts below. The watch takes its counts from the tick list and
    // the later loop recounts them from the calls, so the two must start together to be
    // comparable.
    h.machine()->clearLog();
    c.movePath3D(int(path.size()), path.data(), 50, true, true);

    // The jump: two samples with the tool on and C-only ticks between them.
    size_t jump = 0;
    for (size_t i = 1; i < watch.seen.size(); ++i) {
        // Neighbouring samples are normally one tick apart. A larger gap means ticks were sent
        // without a sample, as in a turn on the spot; if there are several gaps the last is kept.
        if (watch.seen[i].ticks > watch.seen[i - 1].ticks + 1) {
            jump = i;
        }
    }
    ASSERT_GT(jump, 0u);
    const SeenSample& before = watch.seen[jump - 1];
    const SeenSample& after = watch.seen[jump];
    EXPECT_TRUE(before.toolOn);
    EXPECT_TRUE(after.toolOn);
    EXPECT_LE(after.sample.f, c.startSpeed + 1e-9);
    // A sample's count excludes its own tick, so that tick has the count as its index. With counts
    // of 100 and 140, the C-only ticks are 101 to 139.
    for (size_t tick = before.ticks + 1; tick < after.ticks; ++tick) {
        EXPECT_EQ(tickSteps(tick, kAxisX), 0) << tick;
        EXPECT_EQ(tickSteps(tick, kAxisY), 0) << tick;
        EXPECT_NE(tickSteps(tick, kAxisC), 0) << tick;
    }
    // The output went off before the first C-only tick and on after the last one.
    size_t tickCount = 0;
    std::vector<size_t> offs, ons;  // ticks sent when the output was written
    for (const RecordedCall& call : h.machine()->calls()) {
        if (call.call == DriverCall::MotionTick) {
            ++tickCount;
        } else if (call.call == DriverCall::WriteOutput && call.number == kToolOutput) {
            (call.value ? ons : offs).push_back(tickCount);
        }
    }
    // With the same counts, the output goes off once 101 ticks are out, the earlier sample's own
    // included, and on again at 140, before the later sample's own tick.
    EXPECT_NE(std::find(offs.begin(), offs.end(), before.ticks + 1), offs.end());
    EXPECT_NE(std::find(ons.begin(), ons.end(), after.ticks), ons.end());
    EXPECT_EQ(steps(kAxisX), stepsOf(kAxisX, o.x - 20));
}

}  // namespace

// The pulse controller: C stepped on the clock, the lifted turn of three moves.
class ControllerPointMovesPulse : public testsupport::ControllerTest {
  protected:
    ControllerPointMovesPulse() {
        prefs->enable_orient = true;
        prefs->enable_mode_3d = true;
        prefs->limit_min = {0, 0, -50};
        prefs->limit_max = {1500, 1000, 50};
        c = std::make_unique<QorControl>(*prefs, false);
        testsupport::RecordingDriverOptions options;
        options.axes = QorControl::kAxes;
        auto sim = std::make_unique<testsupport::SimMachineDriver>(options);
        // The controller takes ownership of the driver on the next line; this plain pointer is
        // kept for reading the record and is valid as long as the controller holds that driver.
        machine = sim.get();
        c->driver = std::move(sim);
        c->sampleObserver = &samples;
    }

    QorControlAxis& cAxis() { return *c->axes[kAxisC]; }
    // The clock times of C's steps.
    std::vector<int64_t> cStepTimes() const {
        std::vector<int64_t> times;
        // Calls and their times are kept in two lists with matching indices, so the loop needs the
        // index and not just the call.
        for (size_t i = 0; i < machine->calls().size(); ++i) {
            const RecordedCall& call = machine->calls()[i];
            if (call.call == DriverCall::PulseStep && int(call.number) == c->axes[kAxisC]->drive) {
                times.push_back(machine->callTimes()[i]);
            }
        }
        return times;
    }

    std::unique_ptr<QorControl> c;
    testsupport::SimMachineDriver* machine = nullptr;
    testsupport::SampleRecorder samples;
};

TEST_F(ControllerPointMovesPulse, CTurnRampsFromTwentyTurnsAMinuteAndEndsOnItsStep) {
    QorControlAxis& axis = cAxis();
    ASSERT_TRUE(axis.enabled);
    c->positionCAxis(45 * kRadiansPerDegree, nullptr);
    EXPECT_EQ(axis.position, axis.toSteps(45 * kRadiansPerDegree));
    const std::vector<int64_t> times = cStepTimes();
    ASSERT_EQ(int64_t(times.size()), axis.toSteps(45 * kRadiansPerDegree));
    // Twenty turns a minute is a third of a turn each second. An axis with 3600 steps to a turn,
    // for instance, would start at 1200 steps a second. The first interval may differ from that
    // period by half, since the ramp is already under way.
    const double startRate = axis.turnDistance * 20 / 60;
    const auto firstPeriod = int64_t(g_tsc_ticks_per_second * axis.stepDistance / startRate);
    ASSERT_GE(times.size(), 3u);
    const int64_t second = times[1] - times[0];
    EXPECT_NEAR(double(second), double(firstPeriod), 0.5 * double(firstPeriod));
    // Faster in the middle than at either end, never faster than the axis may turn.
    const size_t middle = times.size() / 2;
    EXPECT_LT(times[middle + 1] - times[middle], second);
    EXPECT_LT(times[middle + 1] - times[middle], times.back() - times[times.size() - 2]);
    const double fastestPeriod = g_tsc_ticks_per_second * axis.stepDistance / axis.maxSpeed;
    for (size_t i = 1; i < times.size(); ++i) {
        // Clock times are whole ticks, so an interval may come out one tick short of the exact
        // shortest period.
        EXPECT_GE(double(times[i] - times[i - 1]), fastestPeriod - 1) << i;
    }
}

TEST_F(ControllerPointMovesPulse, StopEndsTheCTurnAfterItsStep) {
    c->stopRequested = true;
    c->positionCAxis(45 * kRadiansPerDegree, nullptr);
    // The stop is set before the turn starts, yet one step still goes out: the turn gives way
    // after a step, not ahead of the first.
    EXPECT_EQ(cStepTimes().size(), 1u);
}

TEST_F(ControllerPointMovesPulse, LiftedTurnLiftsTurnsAndComesBackDown) {
    c->toolOffset = {0, 0, 2};
    c->moveTo({kOriginX, kOriginY, -3}, 200);
    const int64_t startZ = c->axes[kAxisZ]->position;
    // Forgets the samples of the positioning move, so the highest Z found below belongs to the
    // lifted turn.
    samples.samples.clear();
    c->moveWithOrientation(30 * kRadiansPerDegree, 4, nullptr);
    EXPECT_EQ(c->axes[kAxisZ]->position, startZ);
    EXPECT_EQ(cAxis().position, cAxis().toSteps(30 * kRadiansPerDegree));
    double highest = -HUGE_VAL;
    for (const PathPoint& s : samples.samples) {
        highest = std::max(highest, s.z);
    }
    // The lift height is given without the tool offset while the samples include it: 4 + 2 = 6.
    // Starting the search from minus infinity makes the check fail if no sample was recorded.
    EXPECT_EQ(highest, 4 + c->toolOffset.z);
}
