/*
 * Checks that a tool's chain is read from its own file in the user's profile folder, and that a
 * missing or unreadable file gives no chain.
 */
#include "program/tool_kinematics.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testsupport::ScopedEnv;
using testsupport::TempDir;

// The chain of a file is told apart by its first row's a.
TEST(ToolKinematics, ToolAndAlternateReadTheirOwnFiles) {
    TempDir profile;
    // Points the loader at a temporary profile, so the user's own files are not read.
    ScopedEnv home("USERPROFILE", profile.path());
    const std::string folder = profile.file("qorcontrol_kinematics");
    std::filesystem::create_directory(folder);
    testsupport::writeFile(folder + "/tool3.dh", "30 0 0 0 1 0\n");
    testsupport::writeFile(folder + "/alt_tool3.dh", "33 0 0 0 1 0\n");
    testsupport::writeFile(folder + "/tool4.dh", "not a chain\n");

    // Tool 4 has a file that does not parse, tool 5 has none, and -1 is no tool; each must give a
    // null chain.
    const struct {
        int tool;
        bool alternate;
        double a;  // 0: no chain
    } cases[] = {{3, false, 30}, {3, true, 33}, {4, false, 0}, {5, false, 0}, {5, true, 0}, {-1, false, 0}};
    for (const auto& k : cases) {
        std::unique_ptr<DhChain> chain = loadToolKinematics(k.tool, k.alternate);
        if (k.a == 0) {
            EXPECT_FALSE(chain) << k.tool << " " << k.alternate;
            continue;
        }
        ASSERT_TRUE(chain) << k.tool << " " << k.alternate;
        ASSERT_EQ(chain->rows.size(), 1u);
        EXPECT_EQ(chain->rows[0].cell[kColumnA], k.a);
    }
}

}  // namespace
