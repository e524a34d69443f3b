// The golden corpus: every program in golden/ is read as a top-level program without a start point and
// its action dump is compared with the dump beside it. A program that needs other preferences has a
// preferences file of the same name (.rc); one whose read must log something has the expected log
// text (.log).
#include "config/qorcontrol_prefs.h"
#include "program/cnc_program.h"
#include "tests/program/golden_programs.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include "tests/support/control/unowned.h"

namespace {

namespace fs = std::filesystem;

fs::path goldenDir() {
    return fs::path(PROGRAM_TEST_DATA).parent_path() / "golden";
}

std::string goldenFile(const std::string& name, const char* extension) {
    return (goldenDir() / (name + extension)).string();
}

class CncGolden : public ::testing::TestWithParam<std::string> {
  protected:
    testsupport::ScopedPrefs defaults;
    testsupport::ScopedLog log;
};

TEST_P(CncGolden, DumpMatches) {
    const std::string& name = GetParam();
    std::unique_ptr<QorControlPrefs> prefs;
    if (fs::exists(goldenFile(name, ".rc"))) {
        prefs.reset(QorControlPrefs::load(goldenFile(name, ".rc").c_str()));
        ASSERT_NE(prefs, nullptr) << "preferences of " << name;
        setCurrentPrefs(testsupport::unowned(prefs.get()));
    }
    CncProgram program(goldenFile(name, ".cnc").c_str(), nullptr, false, nullptr, false);
    ASSERT_FALSE(program.reading);
    testing::internal::CaptureStdout();
    program.dumpActions();
    const std::string dump = testing::internal::GetCapturedStdout();
    setCurrentPrefs(testsupport::unowned(&*defaults));
    EXPECT_EQ(dump, testsupport::readFile(goldenFile(name, ".dump")));
    if (fs::exists(goldenFile(name, ".log"))) {
        EXPECT_EQ(log.text(), testsupport::readFile(goldenFile(name, ".log")));
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, CncGolden, ::testing::ValuesIn(goldenProgramsIn(goldenDir())),
                         goldenTestName);

}  // namespace
