// The tool-centre-point jog's arithmetic: the jog loop's correction hook fed tick by tick as the jog
// loop feeds it, and the compensation of a rotary step of the direction buttons.
#include "commands/tcp_jog.h"

#include "control/path_point.h"
#include "geometry/angles.h"
#include "tests/commands/tcp_jog_fixture.h"
#include "tests/support/commands/command_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

double tipDistance(const PathPoint& p, const PathPoint& q) {
    return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
}

class TcpJogHook : public ::testing::Test {
  protected:
    void SetUp() override { tcptest::setJogTcpChain(tcptest::tiltingHead(), tcptest::kToolLength); }
    void TearDown() override { tcptest::setJogTcpChain(nullptr, 0); }

    static PathPoint tip(PathPoint p) {
        addTcpOffset(p);
        return p;
    }
    // The jog loop's ticks: each target is the last (corrected) one plus the increment, and the hook
    // may change both. Returns where the ticks ended; `each` sees every corrected target.
    template <typename Each>
    static PathPoint feed(PathPoint at, const PathPoint& perTick, int ticks, Each each) {
        for (int i = 0; i < ticks; ++i) {
            PathPoint increment = perTick;
            PathPoint target = at;
            target.x += increment.x, target.y += increment.y, target.z += increment.z;
            target.a += increment.a, target.b += increment.b, target.c += increment.c;
            tcpJogCorrection(target, increment);
            at = target;
            each(at);
        }
        return at;
    }
    static PathPoint start() {
        PathPoint p = restingPathPoint();
        p.x = 100, p.y = 50, p.z = -20;
        return p;
    }
};

TEST_F(TcpJogHook, AContinuousRotaryJogKeepsTheTipWhereItWas) {
    for (const double sense : {+1.0, -1.0}) {
        SCOPED_TRACE(sense);
        const PathPoint startTip = tip(start());
        PathPoint perTick = restingPathPoint();
        perTick.x = perTick.y = perTick.z = 0;
        perTick.a = sense * radians(90) / 2000;
        double worst = 0;
        const PathPoint end = feed(start(), perTick, 2000, [&](const PathPoint& p) {
            worst = std::max(worst, tipDistance(tip(p), startTip));
        });
        EXPECT_LE(worst, 0.025);
        EXPECT_NEAR(end.a, sense * radians(90), 1e-9);
        // The head swung round the tip: a quarter turn of a 100 mm tool.
        EXPECT_NEAR(tipDistance(end, start()), std::sqrt(2.0) * tcptest::kToolLength, 0.05);
    }
}

TEST_F(TcpJogHook, ALinearJogPassesAndMovesTheReferenceWithTheTip) {
    PathPoint rotary = restingPathPoint();
    rotary.x = rotary.y = rotary.z = 0;
    rotary.a = radians(0.01);
    PathPoint linear = rotary;
    linear.a = 0;
    linear.x = 0.01;
    auto none = [](const PathPoint&) {};
    PathPoint at = feed(start(), rotary, 100, none);
    const PathPoint beforeLinear = at;
    at = feed(at, linear, 500, none);
    EXPECT_NEAR(at.x - beforeLinear.x, 5, 1e-9);
    EXPECT_EQ(at.y, beforeLinear.y);
    const PathPoint movedTip = tip(at);
    double worst = 0;
    feed(at, rotary, 100,
         [&](const PathPoint& p) { worst = std::max(worst, tipDistance(tip(p), movedTip)); });
    EXPECT_LE(worst, 0.025);
    EXPECT_LE(tipDistance(g_jog_tcp_reference, movedTip), 1e-9);
}

TEST_F(TcpJogHook, WithTcpJogOffTheHookAndTheOffsetChangeNothing) {
    tcptest::setJogTcpChain(nullptr, tcptest::kToolLength);
    PathPoint target = start();
    target.a = 0.5;
    PathPoint increment = restingPathPoint();
    increment.a = 0.01;
    const PathPoint targetBefore = target, incrementBefore = increment;
    tcpJogCorrection(target, increment);
    addTcpOffset(target);
    EXPECT_EQ(std::memcmp(&target, &targetBefore, sizeof target), 0);
    EXPECT_EQ(std::memcmp(&increment, &incrementBefore, sizeof increment), 0);
}

// A rotary step of the direction buttons (A +1 or -1, the step F in degrees) with the head at A 0: the
// tip swings on a chord of 2 H sin(step / 2), which must stay within 2 mm.
TEST_F(TcpJogHook, ARotaryStepShrinksUntilItsCompensationFitsOrIsDropped) {
    testsupport::CommandHarness harness;
    harness.controller().setMachinePosition(start());
    harness.controller().jogRotationStep = 0.5;
    const struct Case {
        const char* name;
        double length;
        double direction;
        double step;
        int shrinks;  // -1: dropped
    } cases[] = {
        {"fits at once", 100, +1, 1, 0},
        {"small step", 300, -1, 0.1, 0},
        {"ten shrinks", 300, +1, 1, 10},  // 0.9^9 gives 2.03 mm, 0.9^10 1.83 mm
        {"never fits", 1e9, +1, 1, -1},
        {"no finite tip", std::numeric_limits<double>::quiet_NaN(), +1, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_jog_tcp_tool_length = c.length;
        PathPoint vector = restingPathPoint();
        vector.x = vector.y = vector.z = 0;
        vector.a = c.direction;
        vector.f = c.step;
        const bool sent = compensateTcpJogStep(vector);
        EXPECT_EQ(sent, c.shrinks >= 0);
        if (!sent) {
            continue;
        }
        EXPECT_NEAR(vector.a, c.direction * std::pow(0.9, c.shrinks) * radians(0.5), 1e-12);
        const double turned = std::pow(0.9, c.shrinks) * c.step;
        EXPECT_NEAR(std::hypot(vector.x, vector.y, vector.z), 2 * c.length * std::sin(radians(turned) / 2),
                    1e-6);
        EXPECT_LE(std::hypot(vector.x, vector.y, vector.z), 2.0);
    }
}

}  // namespace
