/*
 * Checks the marker file a controller writes for its device number: when it is created, with what
 * content and permissions, and that it goes away with the controller. The tests start controllers
 * through one helper that sets the number first, and look at the file through the mapped drive
 * folder. The folder must exist beforehand, because a controller that cannot write its marker
 * stays uninitialised and gets no driver.
 */
#include "control/controller.h"
#include "platform/paths.h"
#include "tests/control/controller_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing::HasSubstr;
using testing::StartsWith;
using testsupport::readFile;
using testsupport::writeFile;

class DeviceMarker : public testsupport::ControllerTest {
  protected:
    DeviceMarker() { prefs->driver_type = 1; }

    std::string marker(int n) const {
        return platform::mapPath("c:/temp/QorControlDeviceLock_" + std::to_string(n));
    }
    void makeTempFolder() { ASSERT_TRUE(platform::makeFolders("c:/temp")); }
    std::unique_ptr<QorControl> start(int n) {
        prefs->interface_base_port = n;
        return std::make_unique<QorControl>(*prefs, false);
    }
};

TEST_F(DeviceMarker, NoMarkerForDeviceNumbersUpToZero) {
    for (int n : {0, -3}) {
        std::unique_ptr<QorControl> controller = start(n);
        EXPECT_TRUE(controller->initialised) << n;
        EXPECT_TRUE(controller->driver) << n;
    }
    // The folder was never made in this test, so its absence shows that the controller did not
    // create it either.
    EXPECT_FALSE(std::filesystem::exists(platform::mapPath("c:/temp"))) << "not even the folder is touched";
}

TEST_F(DeviceMarker, WrittenWhileTheControllerLivesAndRemovedAfter) {
    makeTempFolder();
    std::unique_ptr<QorControl> controller = start(888);
    EXPECT_TRUE(controller->initialised);
    EXPECT_EQ(readFile(marker(888)), "QorControl\n");
    struct stat info {};
    ASSERT_EQ(stat(marker(888).c_str(), &info), 0);
    // The mask can be read only by setting it, so it is put back at once. With a mask of 022 the
    // expected mode is 0644, with 077 it is 0600.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0644u & ~mask) << "readable and writable by its owner, readable by all";
    controller.reset();
    EXPECT_FALSE(std::filesystem::exists(marker(888)));
}

TEST_F(DeviceMarker, LeftOverMarkerIsRewrittenAndDoesNotBlock) {
    makeTempFolder();
    ASSERT_TRUE(writeFile(marker(5), "stale\n"));
    std::unique_ptr<QorControl> first = start(5);
    // The first controller is still alive here, so the marker does not keep a second one off the
    // same device.
    std::unique_ptr<QorControl> second = start(5);
    EXPECT_TRUE(first->initialised && second->initialised);
    EXPECT_EQ(readFile(marker(5)), "QorControl\n");
}

TEST_F(DeviceMarker, MissingFolderLeavesTheControllerUninitialised) {
    testing::internal::CaptureStderr();
    std::unique_ptr<QorControl> controller = start(3);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(controller->initialised);
    EXPECT_FALSE(controller->driver);
    EXPECT_THAT(errors, StartsWith("lock file: "));
    EXPECT_THAT(errors, HasSubstr("No such file or directory"));
    EXPECT_TRUE(controller->checkStop(false)) << "an uninitialised controller never moves";
    testing::internal::CaptureStderr();
    // The destructor must not try to remove a marker that was never written, as that would print
    // an error.
    controller.reset();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing to remove";
}

TEST_F(DeviceMarker, SymbolicLinkInItsPlaceIsRefusedNotFollowed) {
    makeTempFolder();
    const std::string target = drives.file("elsewhere");
    ASSERT_TRUE(writeFile(target, "precious\n"));
    // The link points at a file with known content, so a write that followed it would show in the
    // target.
    ASSERT_EQ(symlink(target.c_str(), marker(9).c_str()), 0);
    testing::internal::CaptureStderr();
    std::unique_ptr<QorControl> controller = start(9);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), StartsWith("lock file: "));
    EXPECT_FALSE(controller->initialised);
    EXPECT_EQ(readFile(target), "precious\n");
}

}  // namespace
