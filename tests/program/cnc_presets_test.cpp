/*
 * Checks what a CncProgram holds once it is built and what a reset gives back. Building it turns
 * the preferences, the toolbox in use and an optional start point into numbered variables, and the
 * caller's presets are applied last so that they win. Reset works on the run context instead, and
 * how much it clears depends on whether the program is nested. The toolbox, the active chain and
 * the restart checkpoint are globals that the programs read or change, so the fixture puts them
 * back after each test.
 */
#include "config/toolbox_current.h"
#include "program/flow_actions.h"
#include "program/motion_actions.h"
#include "tests/program/cnc_testing.h"
#include "tests/program/dh_testing.h"
#include "tests/program/path_point_testing.h"

#include <cmath>
#include "tests/support/control/unowned.h"

namespace {

// Sets a different home value for each axis, so a mixed-up axis shows in the variables.
// Preferences are read while a program is built, so a test has to change them before it calls
// program().
class CncPresets : public CncProgramTest {
  protected:
    CncPresets() {
        prefs->home_pos = {100, 200, 50};
        prefs->a_home_angle = 10;
        prefs->b_home_angle = 20;
        prefs->c_home_angle = 30;
        prefs->tool_measuring_read_value = 7.5;
    }
    ~CncPresets() override {
        // Runs while warehouse_ still exists, so the global pointer never refers to a deleted
        // table.
        setCurrentToolbox(previousToolbox_);
        setActiveDhChain(nullptr);
        g_restart_checkpoint = nullptr;
    }

    // A warehouse whose entry i has length i + 0.5 and radius i / 10, entry 2 in use.
    void useWarehouse() {
        prefs->use_toolbox = true;
        // The fixture owns the table; the global gets a pointer without ownership, which the
        // destructor replaces.
        warehouse_.reset(static_cast<ToolBoxTable*>(ToolBoxTable::create()));
        for (int i = 0; i < ToolBoxTable::kEntries; ++i) {
            warehouse_->entries[i].comp_h = i + 0.5;
            warehouse_->entries[i].comp_r = i / 10.0;
        }
        warehouse_->tool_in_use = 2;
        setCurrentToolbox(testsupport::unowned(warehouse_.get()));
    }

    // Tells a variable that was preset from one that merely reads 0, which the value alone cannot
    // show.
    static bool preset(const CncProgram& p, int number) {
        for (const CncVariable& v : p.named_vars) {
            if (v.number == number) {
                return true;
            }
        }
        return false;
    }

  private:
    const std::shared_ptr<ToolBoxTable> previousToolbox_ = currentToolbox();
    std::unique_ptr<ToolBoxTable> warehouse_;
};

TEST_F(CncPresets, HomeLimitsAndStartPoint) {
    const auto p = program();
    ASSERT_FALSE(p->reading);
    // Pairs of variable number and expected value. 2000 to 2005 are the home position and angles,
    // the angles in degrees as in the preferences.
    const double expected[][2] = {
        {2000, 100},  {2001, 200},  {2002, 50},  {2003, 10},  {2004, 20}, {2005, 30}, {2020, 0}, {2025, -360},
        {2026, 1500}, {2027, 1000}, {2030, 180}, {2031, 360}, {1003, -1}, {1002, 0},  {1000, 0}, {1001, 0}};
    for (const auto& e : expected) {
        EXPECT_EQ(p->vars[int(e[0])], e[1]) << e[0];
    }
    // Without a start point, 2010 to 2015 repeat the home values.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(p->vars[2010 + i], p->vars[2000 + i]) << 2010 + i;
    }
    PathPoint start;
    start.x = 1;
    // Points carry angles in radians while the variables hold degrees, so M_PI / 2 is read back as
    // 90. The start point moves 2010 and 2013 but leaves home in 2000 alone.
    start.a = M_PI / 2;
    const auto started = program("", nullptr, false, &start);
    EXPECT_EQ(started->vars[2010], 1);
    EXPECT_DOUBLE_EQ(started->vars[2013], 90);
    EXPECT_EQ(started->vars[2000], 100);
}

// Without a warehouse, 9000 is the measured length and 9001 is not preset at all. With entry 2 in
// use they become its length, 2 + 0.5, and its radius, 2 / 10.
TEST_F(CncPresets, ToolValuesFromTheWarehouseOrTheMeasuredLength) {
    const auto off = program();
    EXPECT_EQ(off->vars[9000], 7.5);
    EXPECT_FALSE(preset(*off, 9001));
    EXPECT_EQ(off->vars[9001], 0);
    EXPECT_FALSE(preset(*off, 4006));

    useWarehouse();
    const auto on = program();
    EXPECT_EQ(on->vars[9000], 2.5);
    EXPECT_EQ(on->vars[9001], 0.2);
    EXPECT_FALSE(preset(*on, 4006));  // the tool lengths only on request
}

TEST_F(CncPresets, ExportedToolLengthsEvenWithAnEmptyVariable) {
    useWarehouse();
    // It is enough that the environment variable exists. Entry i goes to variable 4006 + i, so
    // 4100 holds entry 94 with length 94.5; 4005 and 4101 mark the two ends.
    testsupport::ScopedEnv exported("QORCONTROL_EXPORT_TOOL_LENGTHS", std::string());
    const auto p = program();
    EXPECT_EQ(p->vars[4006], 0.5);
    EXPECT_EQ(p->vars[4100], 94.5);
    EXPECT_EQ(p->vars[4005], 0);
    EXPECT_EQ(p->vars[4101], 0);
}

TEST_F(CncPresets, CallersPresetsComeLastAndWin) {
    // -5 replaces the home value of 100, and of the two entries for 77 the later one wins.
    const CncVariableList presets = {{2000, -5}, {77, 1.25}, {10001, 3}, {77, 2.5}};
    const auto p = program("", &presets);
    EXPECT_EQ(p->vars[2000], -5);
    EXPECT_EQ(p->vars[77], 2.5);
    EXPECT_TRUE(preset(*p, 10001));  // kept, but no variable to set
    EXPECT_EQ(presets.size(), 4u);
    // A value set after loading survives the reload and does not fall back to the preset 2.5.
    p->setVariable(77, 9);
    p->reload(nullptr);
    EXPECT_EQ(p->vars[77], 9);
}

TEST_F(CncPresets, MissingFileLeavesReadingSetAndNoPath) {
    CncProgram p(dir.file("absent.cnc").c_str(), nullptr, false, nullptr, false);
    // A program whose file cannot be opened does not throw: reading stays true, so callers have to
    // test it before they use the actions.
    EXPECT_TRUE(p.reading);
    EXPECT_STREQ(p.path, "");
    EXPECT_TRUE(p.actions.empty());
    EXPECT_FALSE(p.fileExists());
    // Trailing blanks of a name are tried without them; leading blanks are skipped.
    const std::string name = dir.file("program.cnc");
    ASSERT_TRUE(testsupport::writeFile(name, "G0 X1\n"));
    CncProgram blanks(("  " + name + "  ").c_str(), nullptr, false, nullptr, false);
    EXPECT_FALSE(blanks.reading);
    EXPECT_EQ(blanks.path, name);
    EXPECT_TRUE(blanks.fileExists());
    EXPECT_EQ(blanks.point_buffer.capacity(), CncProgram::kPointBufferStart);
}

TEST_F(CncPresets, ResetOfANestedRecordKeepsTheCallersRunState) {
    prefs->offset = {1, 2, 3};
    checkpointAction checkpoint(5, true, false);
    // A nested program shares the run of its caller, so its reset keeps the block number, the
    // head, the checkpoint and the active chain. An outer reset clears all four. Both passes drop
    // the tool state and the remembered outputs, and take position and offset from the
    // preferences, with 30 degrees becoming M_PI / 6.
    for (bool nested : {true, false}) {
        const auto p = program("", nullptr, nested);
        g_restart_checkpoint = &checkpoint;
        std::shared_ptr<DhChain> chain = DhChain::load(programDataFile("head_ac_0.dh"));
        ASSERT_TRUE(chain);
        setActiveDhChain(chain);
        p->context.block_nr = 40;
        p->context.head = 2;
        p->context.tool_active = true;
        p->context.rememberDigitalOutput(3, true);
        p->reset();
        EXPECT_FALSE(p->context.tool_active);
        EXPECT_TRUE(p->context.output_states.empty());
        EXPECT_EQ(p->context.curr_pos.x, 100);
        EXPECT_DOUBLE_EQ(p->context.curr_pos.c, M_PI / 6);
        EXPECT_EQ(p->context.offset.z, 3);
        EXPECT_EQ(g_restart_checkpoint, nested ? &checkpoint : nullptr) << nested;
        EXPECT_EQ(p->context.block_nr, nested ? 40 : 0) << nested;
        EXPECT_EQ(p->context.head, nested ? 2 : 0) << nested;
        EXPECT_EQ(activeDhChain(), nested ? chain : nullptr) << nested;
    }
}

TEST_F(CncPresets, TranslateAndDumpGoOverEveryAction) {
    const auto p = program("", nullptr, true);  // nested: no end-of-program actions
    const PathPoint points[] = {point(0, 0, 0), point(1, 1, 0)};
    p->actions.push_back(std::make_unique<movePathAction>(3, points, 2));
    p->actions.push_back(std::make_unique<pauseAction>(4, false));
    // Moves the stored points in place: x goes from 1 to 11. The perimeter printed below stays at
    // 1.41421, the square root of 2, since a shift does not change lengths.
    p->translate({10, 0, 0});
    EXPECT_EQ(static_cast<movePathAction&>(*p->actions[0]).pts[1].x, 11);
    testing::internal::CaptureStdout();
    p->dumpActions();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n\nNActions = 2\nMovePath action N=3 Done=0 npts=2 perim=1.41421 EV=0,0,0 dsn=-1\n"
              "    pts[0]= X10Y0Z0 A0B0C0 F10000 S5000 N0\n    pts[1]= X11Y1Z0 A0B0C0 F10000 S5000 N0\n"
              "Pause action N=4 Done=0\n\nEND.\n\n");
}

}  // namespace
