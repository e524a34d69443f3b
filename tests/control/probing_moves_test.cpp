// The moves toward a sensor on the simulated bus machine: X stands at 1 mm with its sensor (input 30)
// on beyond 2 mm; the drives count from the same zero as the controller.
#include "tests/control/bus_homing_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace bushoming;
using testsupport::DriverCall;

constexpr int kProbingSensor = 30;
constexpr int kNeverOn = 31;
constexpr int64_t kSensorEdge = 8000;  // steps: 2 mm
constexpr double kEdgeMm = 2.0;

class ProbingMoveTest : public BusHomingTest {
  protected:
    ProbingMoveTest() {
        build({kAxisX});
        axis(kAxisX).position = kStart;
        axis(kAxisX).homeEncoderOffset = 0;
        m().addSwitchPast(kProbingSensor, kAxisX, kSensorEdge, +1);
    }
    double tickDistance(double speed) { return c().stepDistance(speed); }
    // From speed to a fiftieth of it at speed / 200 per tick, with a pass of margin.
    double brakingDistance(double speed) {
        double d = 0;
        for (double v = speed; v > speed / 50; v -= speed / 200) {
            d += tickDistance(v);
        }
        return d + 12 * tickDistance(speed);
    }
    bool anyBackwardTick() const {
        const std::vector<int> x = ticksOf(kAxisX);
        return std::any_of(x.begin(), x.end(), [](int v) { return v < 0; });
    }
    // The most frequent number of ticks sent between two sensor reads.
    int usualPassLength() {
        std::map<int, int> runs;
        int run = 0;
        for (const auto& call : m().calls()) {
            if (call.call == DriverCall::ReadInput) {
                if (run > 0) {
                    ++runs[run];
                }
                run = 0;
            } else if (call.call == DriverCall::MotionTick) {
                ++run;
            }
        }
        auto most = std::max_element(runs.begin(), runs.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
        return most == runs.end() ? 0 : most->first;
    }
    // The reads of input before the tick of index tick went out.
    int readsBeforeTick(unsigned input, size_t tick) {
        int reads = 0;
        size_t ticks = 0;
        for (const auto& call : m().calls()) {
            if (call.call == DriverCall::MotionTick && ticks++ == tick) {
                break;
            }
            reads += call.call == DriverCall::ReadInput && call.number == input;
        }
        return reads;
    }
};

TEST_F(ProbingMoveTest, DriveMoveToReleasesUntilFreeAndFindsTheEdge) {
    const point3d target{10, 0, 0};
    point3d result{};
    EXPECT_TRUE(c().driveMoveTo(&target, &result, 20, kProbingSensor, kProbingSensor));
    // The simulated drives follow their ticks at once, so the allowance for the ticks still queued
    // shows here as an overshoot of at most a full queue of release ticks.
    const double queuedRelease = 193 * tickDistance(c().startSpeed * 0.5 / 2);
    EXPECT_NEAR(result.x, kEdgeMm, tickDistance(20) + queuedRelease);
    EXPECT_TRUE(anyBackwardTick());
    EXPECT_LE(m().drivePosition(kAxisX), kSensorEdge);  // released until the sensor is free
    EXPECT_FALSE(c().driveMoveActive);
    EXPECT_EQ(m().syncStarts, 2);  // once on the approach, once on the release
}

TEST_F(ProbingMoveTest, TheBusStartsAtThe160thTickAndThe80thOfTheRelease) {
    const point3d target{10, 0, 0};
    point3d result{};
    ASSERT_TRUE(c().driveMoveTo(&target, &result, 20, kProbingSensor, kProbingSensor));
    const std::vector<size_t>& at = m().syncStartTicks;
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(at[0], 160u);  // 32 standing ticks and 128 of the approach
    // The release counts on from its 32 standing ticks too.
    const std::vector<int> x = ticksOf(kAxisX);
    const size_t release = at[1] - 48;
    ASSERT_GE(release, 32u);
    EXPECT_TRUE(std::all_of(x.begin() + std::ptrdiff_t(release - 32), x.begin() + std::ptrdiff_t(release),
                            [](int v) { return v == 0; }));
    EXPECT_LT(x[release], 0);
    EXPECT_GT(x[release - 33], 0);
}

TEST_F(ProbingMoveTest, AQueueOf193TicksHoldsThePass) {
    constexpr int kQueuedSensor = 33;
    for (const int queued : {160, 161}) {  // 32 standing ticks on top: 192 sends, 193 waits
        SCOPED_TRACE(queued);
        axis(kAxisX).position = kStart;
        m().setDrivePosition(kAxisX, kStart);
        m().clearLog();
        // The first read, before the standing ticks, finds the drives' queue at queued.
        m().addSwitch(kQueuedSensor, kAxisX, [this, queued, first = true](int64_t position) mutable {
            if (first) {
                m().setQueueLevel(queued);
                first = false;
            }
            return position > kSensorEdge;
        });
        double result = 0;
        EXPECT_TRUE(c().driveMoveAxis('X', 10, &result, 20, kQueuedSensor, -1, false));
        const bool waited = readsBeforeTick(kQueuedSensor, 32) > 2;  // the check and the first pass
        EXPECT_EQ(waited, queued + 32 >= 193);
    }
}

// The approach ends on input2 at 2 mm; the move goes on to input at 2.5 mm. With a probing speed
// below the start speed the approach must settle at that speed and the braking at the start
// speed, never running away in either direction.
TEST_F(ProbingMoveTest, AProbeSlowerThanTheStartSpeedNeitherStallsNorRunsAway) {
    constexpr int kFarSensor = 32;
    int reads = 0;
    m().addSwitch(kFarSensor, kAxisX, [this, &reads](int64_t position) {
        if (++reads > 20000) {
            c().stopRequested = true;  // a runaway would never end the test otherwise
        }
        return position > kSensorEdge + 2000;
    });
    const point3d target{10, 0, 0};
    point3d result{};
    EXPECT_TRUE(c().driveMoveTo(&target, &result, c().startSpeed / 3, kFarSensor, kProbingSensor));
    // As above, the allowance for the queued release ticks shows as an overshoot.
    const double queuedRelease = 193 * tickDistance(c().startSpeed * 0.5 / 2);
    EXPECT_GE(result.x, 2.5 - tickDistance(c().startSpeed));
    EXPECT_LE(result.x, 2.5 + tickDistance(c().startSpeed) + queuedRelease);
    const std::vector<int> x = ticksOf(kAxisX);
    const int fastest = *std::max_element(x.begin(), x.end());
    EXPECT_LE(fastest * axis(kAxisX).stepDistance, tickDistance(c().startSpeed) + axis(kAxisX).stepDistance);
    EXPECT_FALSE(c().driveMoveActive);
}

TEST_F(ProbingMoveTest, DriveMoveToWithoutReleaseNeverMovesBack) {
    const point3d target{10, 0, 0};
    point3d result{};
    EXPECT_TRUE(c().driveMoveTo(&target, &result, 20, kProbingSensor, -2));
    EXPECT_GT(result.x, kEdgeMm);
    EXPECT_FALSE(anyBackwardTick());
}

TEST_F(ProbingMoveTest, DriveMoveAxisClampsToTheLimitAndFailsWhenNeverSwitched) {
    axis(kAxisX).maxLimit = 5;
    double result = -1;
    EXPECT_FALSE(c().driveMoveAxis('x', 1e6, &result, 20, kNeverOn, -1, false));
    EXPECT_NE(log.text().find("LSAA AN=x,TP=1e+06,SP=20,FS=31,AS=-1\n"), std::string::npos);
    const double reached = double(m().drivePosition(kAxisX)) * axis(kAxisX).stepDistance;
    EXPECT_GE(reached, 5);
    EXPECT_LT(reached, 5 + brakingDistance(20));
    EXPECT_FALSE(c().driveMoveActive);
}

TEST_F(ProbingMoveTest, DriveMoveAxisFineTunedFindsTheEdge) {
    double result = 0;
    EXPECT_TRUE(c().driveMoveAxis('X', 10, &result, 20, kProbingSensor, -1, true));
    EXPECT_NEAR(result, kEdgeMm, tickDistance(20));
    EXPECT_FALSE(c().driveMoveActive);
}

TEST_F(ProbingMoveTest, DriveMoveAxesEndsOnTheSensor) {
    PathPoint target;
    target.x = 10;
    EXPECT_TRUE(c().driveMoveAxes(&target, 20, kProbingSensor));
    EXPECT_FALSE(c().driveMoveActive);
    target.x = 1.5;  // back below the edge: the sensor goes off
    EXPECT_FALSE(c().driveMoveAxes(&target, 20, kProbingSensor));
}

TEST_F(ProbingMoveTest, PassLengthFollowsTheBus) {
    constexpr int kChainedSensor = 70;  // beyond the bus's own 60 inputs
    m().addSwitchPast(kChainedSensor, kAxisX, kSensorEdge, +1);
    struct Case {
        const char* name;
        int input;
        int input2;
        int ticks;
    };
    for (const Case& t :
         {Case{"QorBUS-Serial", kProbingSensor, -1, 12},
          Case{"QorBUS-UDP", kProbingSensor, kProbingSensor, 4}, Case{"QorBUS-UDP", kChainedSensor, -1, 4},
          Case{"QorBUS-UDP", kProbingSensor, -1, 2}}) {
        SCOPED_TRACE(std::string(t.name) + " " + std::to_string(t.input));
        m().setName(t.name);
        axis(kAxisX).position = kStart;
        m().setDrivePosition(kAxisX, kStart);
        double result = 0;
        EXPECT_TRUE(c().driveMoveAxis('X', 10, &result, 20, t.input, t.input2, false));
        EXPECT_EQ(usualPassLength(), t.ticks);
        m().clearLog();
    }
}

// The window reads the view a worker publishes: each of the moves publishes it as X goes, so the
// views seen at its ticks hold many places on the way to the sensor.
TEST_F(ProbingMoveTest, EachMovePublishesTheViewAsItGoes) {
    PathPoint toTen;
    toTen.x = 10;
    const struct {
        const char* name;
        std::function<void(QorControlFeed&)> move;
    } moves[] = {
        {"to a point",
         [](QorControlFeed& c) {
             const point3d target{10, 0, 0};
             point3d result{};
             c.driveMoveTo(&target, &result, 20, kProbingSensor, kProbingSensor);
         }},
        {"one axis",
         [](QorControlFeed& c) {
             double result = 0;
             c.driveMoveAxis('X', 10, &result, 20, kProbingSensor, kProbingSensor, false);
         }},
        {"the axes", [&toTen](QorControlFeed& c) { c.driveMoveAxes(&toTen, 20, kProbingSensor); }},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.name);
        axis(kAxisX).position = kStart;
        m().setDrivePosition(axis(kAxisX).drive, kStart);
        c().publishView();
        std::set<double> seen;
        m().setTickHook([this, &seen](size_t) { seen.insert(c().view.load().position.x); });
        move.move(c());
        m().setTickHook(nullptr);
        EXPECT_GE(std::count_if(seen.begin(), seen.end(), [](double x) { return x > 1.001 && x < kEdgeMm; }),
                  10);
    }
}

TEST_F(ProbingMoveTest, AStopEndsTheMoveWithTheMarkCleared) {
    clock.after(20, [this] { c().stopRequested = true; });
    double result = 0;
    EXPECT_FALSE(c().driveMoveAxis('X', 400, &result, 20, kNeverOn, -1, false));
    EXPECT_FALSE(c().driveMoveActive);
}

TEST_F(ProbingMoveTest, NullDriverAnswersAtOnce) {
    m().setName("Null Driver");
    const point3d target{10, 0, 0};
    point3d result{};
    double axisResult = 0;
    PathPoint point;
    point.x = 10;
    EXPECT_TRUE(c().driveMoveTo(&target, &result, 20, kProbingSensor, -1));
    EXPECT_DOUBLE_EQ(result.x, 1.0);
    EXPECT_TRUE(c().driveMoveAxis('X', 10, &axisResult, 20, kProbingSensor, -1, false));
    EXPECT_TRUE(c().driveMoveAxes(&point, 20, kProbingSensor));
    EXPECT_TRUE(m().ticks().empty());
}

TEST_F(ProbingMoveTest, BadArgumentsMoveNothing) {
    struct Case {
        const char* what;
        char letter;
        double target;
        double speed;
        int input;
    };
    const Case cases[] = {{"negative input", 'X', 10, 20, -1},
                          {"no distance", 'X', 1, 20, kProbingSensor},
                          {"sensor already on", 'X', 10, 20, -99},
                          {"no speed", 'X', 10, 0, kProbingSensor},
                          {"unknown axis", 'Q', 10, 20, kProbingSensor}};
    m().addSwitch(40, kAxisX, [](int64_t) { return true; });
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        const int input = t.input == -99 ? 40 : t.input;
        double result = 0;
        const point3d target{t.target, 0, 0};
        point3d located{};
        PathPoint point;
        point.x = t.target;
        EXPECT_FALSE(c().driveMoveAxis(t.letter, t.target, &result, t.speed, input, -1, false));
        if (t.letter == 'X') {
            EXPECT_FALSE(c().driveMoveTo(&target, &located, t.speed, input, -1));
            EXPECT_FALSE(c().driveMoveAxes(&point, t.speed, input));
        }
        EXPECT_TRUE(m().ticks().empty());
    }
}

}  // namespace
