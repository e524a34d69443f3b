/*
 * A driver is built by makeBusDriver from preferences that point at a pseudo-terminal, then
 * checked for an open port, the line speed, the base number and one parsed input.
 */
#include "config/qorcontrol_prefs.h"
#include "control/controller_drivers.h"
#include "drivers/modbus_driver.h"
#include "tests/support/pty_pair.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

TEST(ModbusDriverFactory, BuildsTheDriverFromThePreferences) {
    testsupport::PtyPair line;
    auto prefs = std::make_unique<QorControlPrefs>();
    prefs->modbus_baudrate = 19200;
    prefs->modbus_base_io_addr = 200;
    // Strictly less, so strcpy has room for the terminating zero.
    ASSERT_LT(line.slaveName().size(), sizeof prefs->modbus_serialport);
    strcpy(prefs->modbus_serialport, line.slaveName().c_str());
    // The first field becomes the slave, 2, the R marks a register, and the last field becomes the
    // value that counts as on, 100.
    strcpy(prefs->modbus_inputs[2], "2:R40:100");

    std::unique_ptr<IBDriver> driver = makeBusDriver(BusDriverKind::Modbus, *prefs);
    auto* modbus = dynamic_cast<IBModBUSInterface*>(driver.get());
    ASSERT_NE(modbus, nullptr);
    EXPECT_TRUE(modbus->isReady()) << "the port opened";
    termios settings = line.lineSettings();
    EXPECT_EQ(cfgetospeed(&settings), speed_t(B19200));
    EXPECT_EQ(modbus->baseNumber, 200);
    EXPECT_TRUE(modbus->inputMap[2].isRegister);
    EXPECT_EQ(modbus->inputMap[2].slave, 2);
    EXPECT_EQ(modbus->inputMap[2].onValue, 100);
    EXPECT_EQ(modbus->outputMap[7].address, 8) << "the default map behind it";
}

}  // namespace
