// The program's own codes beyond the core dialect. golden/ext/ holds small programs with their action
// dumps written by hand: each is read as a top-level program without a start point, or, when its
// name ends in "_nested", as a nested program from the origin; a preferences file of the same name
// (.rc) replaces the defaults. The rotated workplane is checked against a table worked out with
// numpy (data/rotation_table.txt, made by data/make_rotation_table.py).
#include "config/qorcontrol_prefs.h"
#include "program/flow_actions.h"
#include "program/machine_actions.h"
#include "tests/program/cnc_testing.h"
#include "tests/program/golden_programs.h"
#include "tests/program/path_point_testing.h"
#include "tests/support/control/scoped_log.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <utility>
#include <vector>
#include "tests/support/control/unowned.h"

namespace {

namespace fs = std::filesystem;

fs::path extDir() {
    return fs::path(PROGRAM_TEST_DATA).parent_path() / "golden" / "ext";
}

class CncExtensionsGolden : public ::testing::TestWithParam<std::string> {
  protected:
    testsupport::ScopedPrefs defaults;
    testsupport::ScopedLog log;
};

TEST_P(CncExtensionsGolden, DumpMatches) {
    const std::string& name = GetParam();
    const std::string base = (extDir() / name).string();
    std::unique_ptr<QorControlPrefs> prefs;
    if (fs::exists(base + ".rc")) {
        prefs.reset(QorControlPrefs::load((base + ".rc").c_str()));
        ASSERT_NE(prefs, nullptr) << "preferences of " << name;
        setCurrentPrefs(testsupport::unowned(prefs.get()));
    }
    const bool nested = name.size() > 7 && name.compare(name.size() - 7, 7, "_nested") == 0;
    const PathPoint origin = point(0, 0, 0);
    CncProgram program((base + ".cnc").c_str(), nullptr, nested, nested ? &origin : nullptr, false);
    ASSERT_FALSE(program.reading);
    testing::internal::CaptureStdout();
    program.dumpActions();
    const std::string dump = testing::internal::GetCapturedStdout();
    setCurrentPrefs(testsupport::unowned(&*defaults));
    EXPECT_EQ(dump, testsupport::readFile(base + ".dump"));
}

INSTANTIATE_TEST_SUITE_P(CncExtensions, CncExtensionsGolden, ::testing::ValuesIn(goldenProgramsIn(extDir())),
                         goldenTestName);

using Words = std::vector<std::pair<char, double>>;

// Blocks handed straight to the translator, so that any value reaches it, also those no line can
// spell (NaN, infinities, numbers with exponents).
class CncExtensions : public CncProgramTest {
  protected:
    CncExtensions() : record(program("", nullptr, true, &origin)) {}

    // Each block is translated as if it were the first of a read: a coordinate of no finite number
    // fails the read, which would refuse every block after it.
    bool translate(const Words& words, const std::vector<double>& slashes = {}) {
        record->read_error.clear();
        CncBlock& b = record->block;
        b.clearFlags();
        for (const auto& [letter, value] : words) {
            b.given[letter - 'A'] = true;
            b.value[letter - 'A'] = value;
        }
        for (double s : slashes) {
            b.slash[b.slash_count++] = s;
        }
        return record->translateBlock();
    }

    template <class Action>
    Action* last() const {
        return record->actions.empty() ? nullptr : dynamic_cast<Action*>(record->actions.back().get());
    }

    const PathPoint origin = point(0, 0, 0);
    std::unique_ptr<CncProgram> record;
    testsupport::ScopedLog log;
};

TEST_F(CncExtensions, QuarterTurnInTheXYPlaneMapsXOntoY) {
    ASSERT_TRUE(translate({{'G', 68}, {'R', 90}}));
    auto* plan = last<workPlanAction>();
    ASSERT_NE(plan, nullptr);
    const PathPoint y = plan->plane.map(point(1, 0, 0));
    EXPECT_NEAR(y.x, 0, 1e-12);
    EXPECT_NEAR(y.y, 1, 1e-12);
    EXPECT_NEAR(y.z, 0, 1e-12);
    EXPECT_NEAR(record->curr.x, 0, 1e-12) << "the origin stays where it was";
}

// Each row: angle (degrees), axis I J K, centre X Y Z, then the images of the unit X, Y and Z.
TEST_F(CncExtensions, RotationsEqualTheRodriguesTable) {
    std::ifstream table(std::string(PROGRAM_TEST_DATA) + "/rotation_table.txt");
    ASSERT_TRUE(table.good());
    int rows = 0;
    double v[16];
    while (table >> v[0]) {
        for (int i = 1; i < 16; ++i) {
            table >> v[i];
        }
        ASSERT_TRUE(translate({{'G', 68},
                               {'R', v[0]},
                               {'I', v[1]},
                               {'J', v[2]},
                               {'K', v[3]},
                               {'X', v[4]},
                               {'Y', v[5]},
                               {'Z', v[6]}}));
        const WorkFrame& f = last<workPlanAction>()->plane;
        const double got[12] = {f.X0,  f.Y0,  f.Z0,  f.VxX, f.VxY, f.VxZ,
                                f.VyX, f.VyY, f.VyZ, f.VzX, f.VzY, f.VzZ};
        for (int i = 0; i < 12; ++i) {
            EXPECT_NEAR(got[i], v[i + 4], 1e-9) << "row " << rows << " value " << i;
        }
        EXPECT_EQ(f.OffX, f.X0);
        ++rows;
        translate({{'G', 69}});
    }
    EXPECT_EQ(rows, 40);
}

TEST_F(CncExtensions, AnAxisWithoutLengthBuildsNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Words& axis : {Words{{'I', 0}, {'J', 0}, {'K', 0}}, Words{{'I', 1e-7}, {'J', 0}, {'K', 0}},
                              Words{{'I', nan}, {'J', 1}, {'K', 0}}}) {
        Words words{{'G', 68}, {'R', 30}};
        words.insert(words.end(), axis.begin(), axis.end());
        EXPECT_FALSE(translate(words));
        EXPECT_TRUE(record->actions.empty());
    }
    EXPECT_TRUE(translate({{'G', 68}}));
    EXPECT_TRUE(record->actions.empty()) << "without R nothing is built";
}

// Words of the centre (G68) and the offset (G24) under G90 count from the active work offset; the
// current point, the default centre, and words under G91 do not.
TEST_F(CncExtensions, CentresCountFromTheWorkOffsetForAbsoluteWordsOnly) {
    record->work_offsets[1] = point(100, 50, 0);
    translate({{'G', 54}});
    translate({{'G', 0}, {'X', 1}, {'Y', 2}, {'Z', 3}});
    const struct {
        Words words;
        double x, y, z;
    } rows[] = {
        {{{'G', 68}, {'R', 0}, {'X', 10}}, 110, 2, 3},
        {{{'G', 68}, {'R', 0}}, 1, 2, 3},
        {{{'G', 24}, {'X', 10}, {'Y', 20}, {'Z', 30}, {'P', 1}, {'Q', 0}, {'R', 0}}, 110, 70, 30},
    };
    for (const auto& row : rows) {
        translate(row.words, {0, 0, 1, 0, 0, 1});
        const WorkFrame& f = last<workPlanAction>()->plane;
        EXPECT_DOUBLE_EQ(f.OffX, row.x) << row.words[0].second;
        EXPECT_DOUBLE_EQ(f.OffY, row.y) << row.words[0].second;
        EXPECT_DOUBLE_EQ(f.OffZ, row.z) << row.words[0].second;
        translate({{'G', 69}});
    }
    translate({{'G', 91}});
    translate({{'G', 68}, {'R', 0}, {'X', 10}});
    EXPECT_DOUBLE_EQ(last<workPlanAction>()->plane.OffX, 11);
}

// The values the dumps do not show: the second kinematics file, the single-precision fields, and
// a NaN increment of the adjustment offset, which adds nothing.
TEST_F(CncExtensions, FieldsBeyondTheDumps) {
    translate({{'G', 243}, {'I', 2}});
    EXPECT_TRUE(last<kinematicsAction>()->alt);
    translate({{'G', 243}, {'I', 1}});
    EXPECT_FALSE(last<kinematicsAction>()->alt);
    translate({{'G', 235}, {'I', 0.1}});
    EXPECT_EQ(last<motionParamsAction>()->current_limit, double(0.1f));
    translate({{'G', 235}, {'I', 1e300}});
    EXPECT_EQ(last<motionParamsAction>()->current_limit, double(FLT_MAX));
    translate({{'G', 300}, {'I', -1e300}, {'J', 0.1}});
    EXPECT_EQ(last<externalScriptAction>()->arg1, -FLT_MAX);
    EXPECT_EQ(last<externalScriptAction>()->arg2, 0.1f);
    translate({{'G', 234}, {'K', 1}, {'J', std::numeric_limits<double>::quiet_NaN()}});
    EXPECT_EQ(last<adjustmentOffsetAction>()->z_incr, 0);
}

// Every code with every word NaN, infinite, or beyond what an int holds, also while a cycle is
// active: the translator builds what it builds and never crashes.
TEST_F(CncExtensions, WildValuesOnEveryCode) {
    std::vector<int> gCodes = {0,   1,   2,   3,   4,   10,  17,  18,  19,  20,  21,  24,  28,  30,  40,
                               41,  42,  43,  44,  49,  53,  59,  68,  69,  75,  90,  91,  92,  93,  98,
                               99,  200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 220, 221, 222,
                               230, 231, 232, 233, 234, 235, 243, 300, 301, 302, 500, 501, 2243};
    for (int cycle = 80; cycle <= 89; ++cycle) {
        gCodes.push_back(cycle);
        gCodes.push_back(0);  // a hole of that cycle
    }
    const std::vector<int> mCodes = {0,  1,  2,  3,  4,  5,   6,   7,   8,    9,
                                     10, 11, 12, 98, 99, 444, 500, 501, 1005, 2005};
    const double inf = std::numeric_limits<double>::infinity();
    for (double wild : {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1e300, -1e300, 3e9, -3e9}) {
        Words words;
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            if (letter != 'G' && letter != 'M') {
                words.emplace_back(letter, wild);
            }
        }
        const std::vector<double> slashes(6, wild);
        for (int code : gCodes) {
            words.emplace_back('G', code);
            translate(words, slashes);
            words.pop_back();
        }
        for (int code : mCodes) {
            words.emplace_back('M', code);
            translate(words, slashes);
            words.pop_back();
        }
    }
    EXPECT_FALSE(record->actions.empty());
}

}  // namespace
