// The nine cycle programs of canned_cycles/, read as a run reads them for one hole: a main program
// sets up the cycle and runs a hole, whose call names the cycle's program (the preference pointed at
// the repository's folder) with its 20 parameters; they become #1010 to #1029 of a nested read that
// starts where the hole's rapid left the head, with the caller's work offset as #1100.
// golden/cycles/ holds the dumps, written by hand.
#include "config/qorcontrol_prefs.h"
#include "program/flow_actions.h"
#include "program/machine_actions.h"
#include "program/motion_actions.h"
#include "tests/program/cnc_testing.h"
#include "tests/program/path_point_testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <ostream>
#include <string>

namespace {

constexpr int kFirstParamVar = 1010;
constexpr int kReturnLevel = 2;
constexpr int kWorkOffsetVar = 1100;
constexpr int kFirstWorkOffsetCode = 53;

class CncCannedCycleTest : public CncProgramTest {
  protected:
    CncCannedCycleTest() {
        snprintf(prefs->canned_cycles_prg, sizeof prefs->canned_cycles_prg, "%s/PROG_G8#.cnc",
                 CANNED_CYCLES_DIR);
    }

    // The call of the first hole of the main program, and the work offset the run has selected by
    // then: that of the last offset action before it.
    const subprogramAction* holeCall(const std::string& line, int* workOffset) {
        main_ = program(line + "\n");
        for (const auto& action : main_->actions) {
            if (auto* offset = dynamic_cast<const offsetAction*>(action.get())) {
                *workOffset = offset->CSidx;
            }
            if (auto* call = dynamic_cast<const subprogramAction*>(action.get())) {
                return call;
            }
        }
        ADD_FAILURE() << "no hole in " << line;
        return nullptr;
    }

    // The cycle's program read with the parameters, from (x, y) at the return level; `workOffset`
    // is the caller's (#1100), whose entry places the start on the machine.
    std::unique_ptr<CncProgram> readCycle(const char* file, const std::vector<double>& params, double x,
                                          double y, int workOffset = 0) {
        CncVariableList presets;
        for (size_t i = 0; i < params.size(); ++i) {
            presets.push_back({kFirstParamVar + int(i), params[i]});
        }
        presets.push_back({kWorkOffsetVar, double(kFirstWorkOffsetCode + workOffset)});
        const point3d& entry = prefs->cnc_coordsys[workOffset];
        const PathPoint start = point(x + entry.x, y + entry.y, params[kReturnLevel] + entry.z);
        return std::make_unique<CncProgram>(file, &presets, true, &start, false);
    }

    // The caller's hole and its cycle, read as the run reads them.
    std::unique_ptr<CncProgram> readHole(const std::string& line) {
        int workOffset = 0;
        const subprogramAction* call = holeCall(line, &workOffset);
        return call ? readCycle(call->filename, call->params, 10, 10, workOffset) : nullptr;
    }

    static std::string dumpOf(const CncProgram& p) {
        testing::internal::CaptureStdout();
        p.dumpActions();
        return testing::internal::GetCapturedStdout();
    }

    static std::string cycleFile(int digit) {
        return std::string(CANNED_CYCLES_DIR) + "/PROG_G8" + std::to_string(digit) + ".cnc";
    }

  private:
    std::unique_ptr<CncProgram> main_;
};

struct Hole {
    const char* golden;
    const char* line;
};

void PrintTo(const Hole& hole, std::ostream* out) {
    *out << hole.line;
}

class CncCannedCycle : public CncCannedCycleTest, public ::testing::WithParamInterface<Hole> {};

TEST_P(CncCannedCycle, HoleMatchesItsDump) {
    prefs->cnc_coordsys[2] = {100, 0, -10};
    const auto cycle = readHole(GetParam().line);
    ASSERT_NE(cycle, nullptr);
    ASSERT_FALSE(cycle->reading);
    const std::string golden = std::string(PROGRAM_TEST_DATA) + "/../golden/cycles/" + GetParam().golden;
    EXPECT_EQ(dumpOf(*cycle), testsupport::readFile(golden));
}

INSTANTIATE_TEST_SUITE_P(Programs, CncCannedCycle,
                         ::testing::Values(Hole{"PROG_G81.dump", "G99 G81 X10 Y10 Z-5 R2 F120"},
                                           Hole{"PROG_G82.dump", "G99 G82 X10 Y10 Z-5 R2 P500 F120"},
                                           Hole{"PROG_G83.dump", "G99 G83 X10 Y10 Z-5 R2 Q3 F120"},
                                           Hole{"PROG_G83_peck0.dump", "G98 G83 X10 Y10 Z-5 Q0 F120"},
                                           Hole{"PROG_G84.dump", "G99 G84 X10 Y10 Z-5 R2 P200 F150"},
                                           Hole{"PROG_G85.dump", "G99 G85 X10 Y10 Z-5 R2 F120"},
                                           Hole{"PROG_G86.dump", "G99 G86 X10 Y10 Z-5 R2 F120"},
                                           Hole{"PROG_G87.dump", "G99 G87 X10 Y10 Z-5 R2 I3 J0 K-20 F120"},
                                           Hole{"PROG_G88.dump", "G99 G88 X10 Y10 Z-5 R2 P500 F120"},
                                           Hole{"PROG_G89.dump", "G99 G89 X10 Y10 Z-5 R2 P500 F120"},
                                           Hole{"PROG_G81_g55.dump", "G55 G99 G81 X10 Y10 Z-5 R2 F120"}),
                         [](const ::testing::TestParamInfo<Hole>& info) {
                             std::string name = info.param.golden;
                             return name.substr(0, name.find('.'));
                         });

TEST_F(CncCannedCycleTest, AHoleNoDeeperThanTheReturnLevelMovesNothing) {
    for (int digit = 1; digit <= 9; ++digit) {
        const std::string line = "G99 G8" + std::to_string(digit) + " X10 Y10 Z2 R2 P500 Q0 I3 K-20 F120";
        const auto cycle = readHole(line);
        ASSERT_NE(cycle, nullptr);
        EXPECT_FALSE(cycle->reading) << line;
        EXPECT_TRUE(cycle->actions.empty()) << line;
    }
}

// Each program ends its read whatever its parameters are: it reads to its end, or, when a parameter
// gives a coordinate of no finite number, fails at once with the reason; and a tiny peck makes at most
// a thousand pecks (three actions each).
TEST_F(CncCannedCycleTest, AnyParametersEnd) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<std::vector<double>> rows;
    for (double wild : {nan, inf, -inf, 1e300, -1e300, 0.0, -1.0}) {
        rows.emplace_back(20, wild);
    }
    // return level, depth, feed and peck; the rest 0
    const double deep[][4] = {{1e300, -1e300, 120, 1e-300},
                              {2, -1e6, 120, 1e-9},
                              {2, -5, 120, nan},
                              {2, -5, 120, inf},
                              {inf, -5, 120, 1},
                              {2, -inf, 120, 1}};
    for (const auto& d : deep) {
        std::vector<double> params(20, 0.0);
        params[kReturnLevel] = d[0];
        params[5] = d[1];
        params[6] = d[2];
        params[19] = d[3];
        params[17] = -20;  // K under the part for the back bore
        rows.push_back(params);
    }
    for (double code : {nan, 80.0, 1e300, -5.0}) {
        const CncVariableList presets = {{kWorkOffsetVar, code}, {1012, 2}, {1015, -5}, {1016, 120}};
        const PathPoint start = point(10, 10, 2);
        CncProgram cycle(cycleFile(1).c_str(), &presets, true, &start, false);
        EXPECT_EQ(cycle.actions.size(), 2u) << "the caller's work offset " << code << " is no other code";
    }
    for (int digit = 1; digit <= 9; ++digit) {
        for (const auto& params : rows) {
            const auto cycle = readCycle(cycleFile(digit).c_str(), params, 10, 10);
            EXPECT_TRUE(!cycle->reading || cycle->read_error.find(kCoordinateNotFinite) == 0) << digit;
            EXPECT_LE(cycle->actions.size(), 3010u) << digit;
        }
    }
}

}  // namespace
