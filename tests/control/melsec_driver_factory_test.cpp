/*
 * Preferences that name one end of a pseudo-terminal pair go through makeBusDriver, and the driver
 * that comes back must have opened that port at the chosen speed and taken over the I/O address.
 */
#include "config/qorcontrol_prefs.h"
#include "control/controller_drivers.h"
#include "drivers/melsec_driver.h"
#include "tests/support/pty_pair.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

TEST(MelsecDriverFactory, BuildsTheDriverFromThePreferences) {
    testsupport::PtyPair line;
    auto prefs = std::make_unique<QorControlPrefs>();
    prefs->melsecnet_baudrate = 19200;
    // Strictly less, so strcpy has room for the terminating zero.
    ASSERT_LT(line.slaveName().size(), sizeof prefs->melsecnet_serialport);
    strcpy(prefs->melsecnet_serialport, line.slaveName().c_str());
    // Station, colon, device: this reads as station 3, device M0100.
    strcpy(prefs->melsecnet_io_addrs[5], "3:M0100");

    std::unique_ptr<IBDriver> driver = makeBusDriver(BusDriverKind::MelsecNet, *prefs);
    auto* melsec = dynamic_cast<IBMelSecNet*>(driver.get());
    ASSERT_NE(melsec, nullptr);
    EXPECT_FALSE(melsec->commError) << "the port opened";
    termios settings = line.lineSettings();
    EXPECT_EQ(cfgetospeed(&settings), speed_t(B19200));
    EXPECT_EQ(melsec->addressMap[5].station, 3);
    EXPECT_STREQ(melsec->addressMap[5].device, "M0100");
    EXPECT_STREQ(melsec->addressMap[23].device, "X0018") << "the default map behind it";
}

}  // namespace
