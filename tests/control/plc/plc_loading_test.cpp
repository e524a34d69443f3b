// Loading and changing the PLC library: the lines logged, what stays loaded after a failure, the
// factory going on without a PLC, and nothing left pointing into a library once another is loaded.
#include "control/controller_factory.h"
#include "control/status_message.h"
#include "tests/control/plc/plc_fixture.h"

#include <cstring>

namespace {

using plctest::PlcTest;

class PlcHostLoading : public PlcTest {};

TEST_F(PlcHostLoading, TheSamePathIsLoadedOnce) {
    ASSERT_TRUE(loadPlcProgram(TEST_SCENARIO_PLC_COPY));
    const size_t before = count("Loading PLC program '" TEST_SCENARIO_PLC "'\n");
    ASSERT_TRUE(loadPlcProgram(TEST_SCENARIO_PLC));
    ASSERT_TRUE(loadPlcProgram(TEST_SCENARIO_PLC));
    EXPECT_EQ(count("Loading PLC program '" TEST_SCENARIO_PLC "'\n"), before + 1);
    EXPECT_TRUE(cycle(kScenarioIdle));
}

TEST_F(PlcHostLoading, AFailedLoadLeavesNoProgram) {
    struct Case {
        const char* path;
        const char* line;
    };
    const Case cases[] = {
        {"/nonexistent/plc.so", "dlopen fail: "},
        {TEST_NO_ENTRY_PLC, "dlsym error finding symbol 'plc_cycle': "},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(loadPlcProgram(TEST_SCENARIO_PLC_COPY));
        EXPECT_FALSE(loadPlcProgram(k.path)) << k.path;
        const std::string log = h.log();
        const size_t at = log.find(k.line);
        ASSERT_NE(at, std::string::npos) << log;
        // The line carries the error number; the next one the loader's own words.
        const size_t end = log.find('\n', at);
        const size_t reasonEnd = log.find('\n', end + 1);
        EXPECT_NE(reasonEnd, std::string::npos);
        EXPECT_GT(reasonEnd - end, 1u) << "the loader's reason follows";
        EXPECT_FALSE(runPlcCycle(&c, true)) << k.path;
        EXPECT_EQ(getPlcMessage(), "");
        // The failed path is tried again, not taken for loaded.
        EXPECT_FALSE(loadPlcProgram(k.path)) << k.path;
    }
    ASSERT_TRUE(loadPlcProgram(TEST_SCENARIO_PLC));
    EXPECT_TRUE(cycle(kScenarioIdle));
}

TEST_F(PlcHostLoading, TheFactoryBuildsTheControllerWhenThePlcFails) {
    h.prefs().driver_type = 0;  // the Null Driver
    h.prefs().plc_enabled = true;
    snprintf(h.prefs().plc_program_file, sizeof h.prefs().plc_program_file, "%s", "/nonexistent/plc.so");
    std::unique_ptr<QorControl> built = createController(h.prefs());
    EXPECT_NE(built, nullptr);
    EXPECT_EQ(count("Error loading plc program.\n"), 1u);
}

TEST_F(PlcHostLoading, NothingPointsIntoALibraryOnceAnotherIsLoaded) {
    cycle(kScenarioError);
    cycle(kScenarioRefuse);
    ASSERT_TRUE(hasPlcTrajectoryHook());
    ASSERT_EQ(getPlcMessage(), "boom");

    ASSERT_TRUE(loadPlcProgram(TEST_SCENARIO_PLC_COPY));
    EXPECT_FALSE(hasPlcTrajectoryHook());
    EXPECT_EQ(g_plc_host_record.trajectory_hook, nullptr);
    EXPECT_STREQ(g_plc_host_record.error_text, "");
    EXPECT_EQ(getPlcMessage(), "boom") << "the host's copy of the text";
    // Under the sanitizers these would fault if the old library's text or hook were still used.
    EXPECT_TRUE(cycle(kScenarioIdle));
    const point3d p{1, 2, 3};
    EXPECT_TRUE(callPlcTrajectoryHook(1, &p, nullptr, 0, false, 0, &p));
}

TEST_F(PlcHostLoading, ADestroyedControllerIsForgotten) {
    auto other = std::make_unique<QorControlFeed>(h.prefs(), true);
    ASSERT_TRUE(runPlcCycle(other.get(), false));
    ASSERT_EQ(plcController(), other.get());
    forgetPlcController(&c);
    EXPECT_EQ(plcController(), other.get()) << "another controller's end changes nothing";
    other.reset();
    EXPECT_EQ(plcController(), nullptr);
}

}  // namespace
