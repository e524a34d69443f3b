// A six-axis path under TCP kinematics on the recording controller: the tool tip's path becomes the
// head's through a chain whose tip lies 10 mm out along the turned C axis.
#include "tests/program/dh_testing.h"
#include "tests/program/move_path_testing.h"

#include <cmath>
#include <sstream>

namespace {

using Points = std::vector<std::vector<double>>;

constexpr double kQuarterTurn = M_PI / 2;  // C at 90 degrees: the tip lies 10 mm along +Y

class CncPathMoveTcp : public MovePathFixture {
  protected:
    CncPathMoveTcp() {
        controller.splineInterpolator = false;
        prefs->limit_min = {-1000, -1000, -1000};
        prefs->limit_max = {1000, 1000, 1000};
        setActiveDhChain(chainFromText("0 0 0 C 1 0\n10 0 0 0 1 0\n"));
        controller.setMachinePosition(point(0, -10, 0, 0, 0, kQuarterTurn));
    }

    // A path along X at C 90 degrees, block 1 then 2.
    static std::unique_ptr<movePathAction> pathToX(double x) {
        PathPoint from = point(0, 0, 0, 0, 0, kQuarterTurn);
        PathPoint to = point(x, 0, 0, 0, 0, kQuarterTurn);
        from.n = 1;
        to.n = 2;
        return path({from, to});
    }

    // The points of the trace's only six-axis path (its line's comma-separated groups), after the
    // single moves before it.
    Points pathOfTrace(size_t moves = 0) const {
        const Trace& trace = controller.trace();
        EXPECT_EQ(trace.size(), moves + 1);
        Points points;
        std::istringstream words(trace.empty() ? "" : trace.back());
        std::string word;
        while (words >> word) {
            if (word.find(',') == std::string::npos) {
                continue;
            }
            std::istringstream values(word);
            std::vector<double> p;
            for (std::string v; std::getline(values, v, ',');) {
                p.push_back(std::stod(v));
            }
            points.push_back(p);
        }
        return points;
    }

    // Within what the trace prints, six digits.
    static void expectNear(const Points& actual, const Points& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            for (size_t k = 0; k < expected[i].size(); ++k) {
                EXPECT_NEAR(actual[i][k], expected[i][k], 1e-5) << "point " << i << " axis " << k;
            }
        }
    }
};

const double c90 = kQuarterTurn;

// The head runs 10 mm to the side of the tip; the chain carries the tool, so no radius offset.
TEST_F(CncPathMoveTcp, TheHeadFollowsTheChainsConversionOfTheTipPath) {
    for (double radius : {0.0, 2.0}) {
        controller.clearTrace();
        controller.setMachinePosition(point(0, -10, 0, 0, 0, kQuarterTurn));
        context.tool_radius = radius;
        auto move = pathToX(100);
        EXPECT_FALSE(run(*move));
        expectNear(pathOfTrace(), {{0, -10, 0, 0, 0, c90}, {0, -10, 0, 0, 0, c90}, {100, -10, 0, 0, 0, c90}});
        EXPECT_EQ(status(), "");
    }
}

TEST_F(CncPathMoveTcp, APointOutsideTheLimitsWarnsAndPausesOutsideSimulation) {
    for (bool simulation : {false, true}) {
        controller.clearTrace();
        controller.setMachinePosition(point(0, -10, 0, 0, 0, kQuarterTurn));
        controller.paused = false;
        controller.simulation = simulation;
        g_status_message.set(nullptr);
        auto move = pathToX(2000);
        EXPECT_FALSE(run(*move));
        EXPECT_EQ(
            status(),
            "Kinematics Warning: N2 Location outside machine limits while excecuting path: X2000 Y-10 Z0");
        EXPECT_EQ(bool(controller.paused), !simulation);
        EXPECT_EQ(controller.trace().size(), 1u) << "the path is made all the same";
    }
}

// After TCP was switched, the head's path begins where the machine stands.
TEST_F(CncPathMoveTcp, AfterAKinematicsSwitchThePathStartsFromTheMachine) {
    controller.setMachinePosition(point(50, 50, 0, 0, 0, kQuarterTurn));
    context.kinematics_switched = true;
    auto move = pathToX(100);
    EXPECT_FALSE(run(*move));
    expectNear(pathOfTrace(), {{50, 50, 0, 0, 0, c90}, {50, 50, 0, 0, 0, c90}, {100, -10, 0, 0, 0, c90}});
    EXPECT_FALSE(context.kinematics_switched);
}

TEST_F(CncPathMoveTcp, AHeadFarFromThePathMovesToItFirst) {
    controller.setMachinePosition(point(500, 0, 0, 0, 0, kQuarterTurn));
    auto move = pathToX(100);
    EXPECT_FALSE(run(*move));
    expectNear(pathOfTrace(1), {{0, -10, 0, 0, 0, c90}, {0, -10, 0, 0, 0, c90}, {100, -10, 0, 0, 0, c90}});
    EXPECT_EQ(controller.trace().front().rfind("moveToPoint ", 0), 0u);
}

}  // namespace
