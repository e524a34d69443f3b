/*
 * Paths in drive-letter style are mapped to folders below a root, and the tests check that
 * mapping, the choice of the root and of the profile folder, and the creation of folders. The
 * results depend on environment variables, so tests set those they need through ScopedEnv.
 * makeFolders applies the mapping itself, so callers pass it the unmapped path.
 */
#include "platform/paths.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

using testsupport::ScopedEnv;
using testsupport::TempDir;

TEST(PlatformPaths, MapPathTable) {
    ScopedEnv drives("QORCONTROL_DRIVES", "/drv");
    struct Case {
        const char* path;
        const char* mapped;
    };
    // One letter before a colon makes a drive: it is lowered and gets a slash after it, so
    // "c:file" becomes /drv/c/file. A digit or two letters do not count, and backslashes turn into
    // slashes with or without a drive.
    const Case cases[] = {
        {"c:/vantrel/logs", "/drv/c/vantrel/logs"},
        {"C:\\temp\\x", "/drv/c/temp/x"},
        {"c:", "/drv/c"},
        {"c:file", "/drv/c/file"},
        {"D:\\", "/drv/d/"},
        {"z:\\a/b\\c", "/drv/z/a/b/c"},
        {"relative\\path\\f.cnc", "relative/path/f.cnc"},
        {"/abs/path", "/abs/path"},
        {"\\\\server\\share", "//server/share"},
        {"1:/x", "1:/x"},
        {"cc:/x", "cc:/x"},
        {"c", "c"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::mapPath(c.path), c.mapped) << c.path;
    }
}

TEST(PlatformPaths, DrivesRootDefaultsUnderHome) {
    ScopedEnv home("HOME", "/home/op");
    // An empty variable must act like one that is not set.
    for (std::optional<std::string> drives : {std::optional<std::string>(), std::optional<std::string>("")}) {
        ScopedEnv unset("QORCONTROL_DRIVES", drives);
        EXPECT_EQ(platform::drivesRoot(), "/home/op/.qorcontrol/drives");
        EXPECT_EQ(platform::mapPath("C:\\temp"), "/home/op/.qorcontrol/drives/c/temp");
    }
}

TEST(PlatformPaths, MakeFoldersCreatesMappedDrivePath) {
    TempDir drives;
    ScopedEnv root("QORCONTROL_DRIVES", drives.path());
    EXPECT_EQ(platform::mapPath("c:\\vantrel\\logs"), drives.path() + "/c/vantrel/logs");
    EXPECT_TRUE(platform::makeFolders("c:\\vantrel\\logs"));
    EXPECT_TRUE(std::filesystem::is_directory(drives.file("c/vantrel/logs")));
    EXPECT_TRUE(platform::makeFolders("c:\\vantrel\\logs"));  // already there

    ASSERT_TRUE(testsupport::writeFile(drives.file("plain"), "x"));
    // An existing plain file is not a folder, so it fails both as the target and as a parent.
    // These paths begin with a slash and are not mapped.
    EXPECT_FALSE(platform::makeFolders(drives.file("plain")));
    EXPECT_FALSE(platform::makeFolders(drives.file("plain/below")));
}

TEST(PlatformPaths, ProfileFolderTakesUserProfileThenHomeThenDot) {
    using Value = std::optional<std::string>;
    struct Case {
        Value userProfile;
        Value home;
        const char* folder;
    };
    const Case cases[] = {
        {"/profile", "/home/op", "/profile"},
        {"", "/home/op", "/home/op"},
        {std::nullopt, "/home/op", "/home/op"},
        {std::nullopt, std::nullopt, "."},
        {"", "", "."},
    };
    for (const Case& c : cases) {
        // Both variables are set or unset for each row, so the environment of the test run cannot
        // change the outcome.
        ScopedEnv userProfile("USERPROFILE", c.userProfile);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(platform::profileFolder(), c.folder) << c.userProfile.value_or("(unset)");
        EXPECT_EQ(platform::profilePath("qorcontrol.rc"), std::string(c.folder) + "/qorcontrol.rc");
    }
}

}  // namespace
