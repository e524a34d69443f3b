/*
 * Checks how a context completes partly given points, maps program points to the machine, copies
 * itself and lets go of the kinematic chain. Completing takes the machine position back through
 * the workpiece frame, the workplane and the offset to fill gaps, while mapping to the machine
 * goes the other way. With an active chain, a tool point computed from the rotary angles replaces
 * the plain tool length. The frame, the chain and the suspended flag belong to the process and not
 * to a context, so the fixture clears them after each test.
 */
#include "program/action_context.h"

#include "tests/program/dh_testing.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/program/recording_controller.h"

#include "tests/program/path_point_testing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

// NaN marks an axis that was not given. It never compares equal, not even to itself, so tests for
// it need isnan.
const double kUnset = NAN;
// Points hold their rotary axes in radians, while toolPoint is called with degrees.
constexpr double kRadiansToDegrees = 180.0 / M_PI;

// Leaves the process-wide frame and chain as it found them: none.
class ActionContextTest : public ::testing::Test {
  protected:
    // Done in the destructor so that it also runs when an ASSERT leaves a test early.
    ~ActionContextTest() override {
        setWorkpieceFrame(nullptr);
        setActiveDhChain(nullptr);
        g_kinematics_suspended = false;
    }

    // The EXPECT records a failed load but still returns the null pointer, so callers assert the
    // result before using it.
    std::shared_ptr<DhChain> loadChain() {
        std::shared_ptr<DhChain> chain = DhChain::load(programDataFile("head_ac_0.dh"));
        EXPECT_TRUE(chain);
        return chain;
    }

    const PathPoint machine = point(100, 50, 20, 0.1, 0.2, 0.3);
};

TEST_F(ActionContextTest, CompletePointFillsUnsetAxesFromTheMachine) {
    // The workplane turns X onto the machine's Y and lies 50 mm along machine X.
    const WorkFrame turned({0, 0, 0}, {50, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    WorkFrame workpiece({0, 0, 0}, {0, 100, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    struct Case {
        const char* name;
        PathPoint p;
        double toolLength;
        WorkFrame workplane;
        bool workpieceFrame;
        bool nested;
        PathPoint expected;
    };
    // The offset is (10, 5, 2) with 0.01 on A. An unset A becomes 0.1 - 0.01 = 0.09, and an unset
    // Z becomes 20 - 2 - 4 = 14. On the turned plane, machine (100, 50) is (50, -50), less the
    // offset (40, -55). The workpiece frame gives Y 50 - 100 - 5 = -55. Given axes are kept as
    // they are.
    const Case cases[] = {
        {"only A unset",
         point(1, 2, 3, kUnset, 0.5, 0.6),
         4,
         {},
         false,
         false,
         point(1, 2, 3, 0.09, 0.5, 0.6)},
        {"only Z set", point(kUnset, kUnset, 7), 0, {}, false, false, point(90, 45, 7)},
        {"Z unset less the tool length", point(1, 2, kUnset), 4, {}, false, false, point(1, 2, 14)},
        {"workplane", point(kUnset, kUnset, 7), 0, turned, false, false, point(40, -55, 7)},
        {"workpiece frame", point(kUnset, kUnset, 7), 0, {}, true, false, point(90, -55, 7)},
        {"workpiece frame skipped when nested",
         point(kUnset, kUnset, 7),
         0,
         {},
         true,
         true,
         point(90, 45, 7)},
    };
    for (const Case& c : cases) {
        ActionContext context;
        context.offset = point(10, 5, 2, 0.01, 0, 0);
        context.tool_length = c.toolLength;
        context.workplane = c.workplane;
        context.nested = c.nested;
        // Set in each round, also to null, so that a frame from one case cannot reach the next.
        setWorkpieceFrame(c.workpieceFrame ? std::make_shared<WorkFrame>(workpiece) : nullptr);
        // The last argument asks for TCP, but no chain is active here, so the plain tool length
        // still applies.
        const PathPoint r = context.completePoint(c.p, machine, true);
        EXPECT_DOUBLE_EQ(r.x, c.expected.x) << c.name;
        EXPECT_DOUBLE_EQ(r.y, c.expected.y) << c.name;
        EXPECT_DOUBLE_EQ(r.z, c.expected.z) << c.name;
        EXPECT_DOUBLE_EQ(r.a, c.expected.a) << c.name;
        EXPECT_DOUBLE_EQ(r.b, c.expected.b) << c.name;
        EXPECT_DOUBLE_EQ(r.c, c.expected.c) << c.name;
    }
}

TEST_F(ActionContextTest, CompletePointWithTcpAddsTheToolPointInsteadOfTheLength) {
    std::shared_ptr<DhChain> chain = loadChain();
    ASSERT_TRUE(chain);
    setActiveDhChain(chain);
    ActionContext context;
    context.tool_length = 30;
    // The angles go in as C, B, A, the reverse of their order in a point.
    const point3d tool = chain->toolPoint({100, 50, 20}, 0.3 * kRadiansToDegrees, 0.2 * kRadiansToDegrees,
                                          0.1 * kRadiansToDegrees, 30);
    const PathPoint unset = point(kUnset, kUnset, kUnset);

    PathPoint r = context.completePoint(unset, machine, true);
    EXPECT_NEAR(r.x, 100 + tool.x, 1e-9);
    EXPECT_NEAR(r.y, 50 + tool.y, 1e-9);
    EXPECT_NEAR(r.z, 20 + tool.z, 1e-9);

    // Without the TCP flag, or with kinematics suspended, the tool length applies instead.
    r = context.completePoint(unset, machine, false);
    // The machine's Z less the tool length: 20 - 30 = -10.
    EXPECT_DOUBLE_EQ(r.z, -10);
    g_kinematics_suspended = true;
    r = context.completePoint(unset, machine, true);
    EXPECT_DOUBLE_EQ(r.x, 100);
    EXPECT_DOUBLE_EQ(r.z, -10);
}

TEST_F(ActionContextTest, CompletePointsFillLaterPointsFromThePointBefore) {
    ActionContext context;
    // The first point takes X and A from the machine. The second takes Y and Z from the first, and
    // A as already filled there. The B of the third point has come down from the machine through
    // both earlier points, so the filling must run in order.
    PathPoint points[3] = {point(kUnset, 1, 2, kUnset, kUnset, 0),
                           point(5, kUnset, kUnset, kUnset, kUnset, 0),
                           point(kUnset, kUnset, 9, 0, kUnset, 0)};
    points[1].f = kUnset;
    context.completePoints(3, points, machine, false);
    EXPECT_EQ(points[0].x, 100);
    EXPECT_EQ(points[1].y, 1);
    EXPECT_EQ(points[1].z, 2);
    EXPECT_EQ(points[1].a, 0.1);
    EXPECT_TRUE(std::isnan(points[1].f));  // F, S and N are not filled
    EXPECT_EQ(points[2].x, 5);
    EXPECT_EQ(points[2].b, 0.2);

    const point3d p = context.mapPoint3({kUnset, 3, kUnset}, machine, false);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 3);
    EXPECT_EQ(p.z, 20);
}

TEST_F(ActionContextTest, ToMachineAppliesOffsetLengthPlanesAndToolPoint) {
    testsupport::ScopedPrefs prefs;
    testsupport::RecordingController controller;
    WorkFrame workpiece({0, 0, 0}, {0, 100, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    ActionContext context;
    context.offset = point(10, 5, 2, 0.1, 0, 0);
    context.tool_length = 4;
    context.workplane = WorkFrame({0, 0, 0}, {50, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    setWorkpieceFrame(std::make_shared<WorkFrame>(workpiece));
    const PathPoint p = point(1, 2, 3, 0.2, 0, 0);
    // The offset and the length are added before the planes turn the point: Z is 3 + 2 + 4 = 9,
    // and A is 0.2 + 0.1 = 0.3.
    PathPoint r = context.toMachine(p, controller);
    // (11, 7, 9) turned: x = 50 - 7, y = 11, then 100 along Y.
    EXPECT_DOUBLE_EQ(r.x, 43);
    EXPECT_DOUBLE_EQ(r.y, 111);
    EXPECT_DOUBLE_EQ(r.z, 9);
    EXPECT_DOUBLE_EQ(r.a, 0.3);

    std::shared_ptr<DhChain> chain = loadChain();
    ASSERT_TRUE(chain);
    setActiveDhChain(chain);
    controller.splineInterpolator = false;
    r = context.toMachine(p, controller);
    // With a chain, the length no longer goes into Z, which stays at 3 + 2 = 5. The tool point at
    // the mapped position is subtracted, the inverse of the addition in completePoint.
    const point3d tool = chain->toolPoint({43, 111, 5}, 0, 0, 0.3 * kRadiansToDegrees, 4);
    EXPECT_NEAR(r.x, 43 - tool.x, 1e-9);
    EXPECT_NEAR(r.z, 5 - tool.z, 1e-9);
    controller.splineInterpolator = true;  // the interpolator applies the kinematics itself
    EXPECT_DOUBLE_EQ(context.toMachine(p, controller).z, 5);
}

TEST_F(ActionContextTest, CopyKeepsDigitalAndAnalogStatesApartAndClearsTheJump) {
    ActionContext source;
    source.rememberDigitalOutput(5, true);
    source.rememberAnalogOutput(5, 300);
    source.rememberDigitalOutput(5, false);
    source.rememberAnalogOutput(7, 12);
    source.rememberAnalogOutput(7, 13);
    source.selected_tool = 3;
    source.curr_pos = point(1, 2, 3);
    source.jump_block = 40;
    source.draw_count = 9;
    source.dsn = 4;
    source.returning = true;
    source.hold_mode = true;

    ActionContext copy;
    // Values of its own show what a copy replaces, resets or keeps: the remembered output goes,
    // the jump is cleared instead of becoming 40, and draw_every stays 3.
    copy.rememberDigitalOutput(1, true);
    copy.jump_block = 12;
    copy.draw_every = 3;
    copy.copyFrom(source);
    ASSERT_EQ(copy.output_states.size(), 3u);
    // Five remembered values leave three entries. A later value for the same output and kind
    // overwrites the earlier one in its place, and an analog value of -1 marks a digital entry.
    const OutputState expected[] = {{5, false, -1}, {5, false, 300}, {7, false, 13}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(copy.output_states[i].output, expected[i].output) << i;
        EXPECT_EQ(copy.output_states[i].state, expected[i].state) << i;
        EXPECT_EQ(copy.output_states[i].analog, expected[i].analog) << i;
    }
    EXPECT_EQ(copy.selected_tool, 3);
    EXPECT_EQ(copy.curr_pos.y, 2);
    EXPECT_TRUE(copy.hold_mode);
    EXPECT_EQ(copy.jump_target, nullptr);
    EXPECT_EQ(copy.jump_block, -1);
    EXPECT_EQ(copy.draw_every, 3);
    EXPECT_EQ(copy.draw_count, 0);
    EXPECT_EQ(copy.dsn, -1);
    EXPECT_FALSE(copy.returning);
}

TEST_F(ActionContextTest, DisableTcpLetsGoOfTheChainAndSaveKeepsACopy) {
    ActionContext context;
    context.tool_length = 12;
    context.disableTcp();
    EXPECT_EQ(context.tool_length, 12);  // no chain: nothing happens
    EXPECT_FALSE(context.kinematics_switched);

    std::shared_ptr<DhChain> chain = loadChain();
    ASSERT_TRUE(chain);
    setActiveDhChain(chain);
    // Saved before TCP is disabled, since saving copies whatever chain is active at that moment.
    saveDhChain();
    ASSERT_TRUE(savedDhChain());
    EXPECT_NE(savedDhChain(), chain);
    EXPECT_EQ(savedDhChain()->rows.size(), chain->rows.size());
    context.disableTcp();
    EXPECT_EQ(activeDhChain(), nullptr);
    EXPECT_EQ(context.tool_length, 0);
    EXPECT_TRUE(context.kinematics_switched);
    // Saving without an active chain drops the earlier copy instead of keeping it.
    saveDhChain();
    EXPECT_EQ(savedDhChain(), nullptr);
}

TEST_F(ActionContextTest, AChainTakenByAReaderOutlivesDisableTcp) {
    std::shared_ptr<DhChain> original = loadChain();
    ASSERT_TRUE(original);
    std::atomic<bool> finished{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!finished) {
            // The shared pointer held here keeps the chain alive during toolPoint, even if the
            // other thread lets go of it meanwhile. It can be null between disableTcp and the next
            // chain.
            if (std::shared_ptr<DhChain> chain = tcpChain()) {
                const point3d p = chain->toolPoint({1, 2, 3}, 10, 20, 30, 5);
                EXPECT_TRUE(std::isfinite(p.x));
                ++reads;
            }
        }
    });
    ActionContext context;
    // Runs at least 2000 rounds, and longer until the reader has used a chain 50 times, so the
    // test cannot end before the two threads have met. A new chain each round gives disableTcp
    // something to release.
    for (int i = 0; i < 2000 || reads < 50; ++i) {
        setActiveDhChain(std::make_shared<DhChain>(*original));
        context.disableTcp();
    }
    // Must come before the join, because the reader loops until it sees this flag.
    finished = true;
    reader.join();
    EXPECT_GT(reads, 0);
}

}  // namespace
