#include "control/controller_drivers.h"

#include "config/qorcontrol_prefs.h"
#include "drivers/driver.h"
#include "drivers/melsec_driver.h"
#include "drivers/modbus_driver.h"

namespace {

using DriverMaker = std::unique_ptr<IBDriver> (*)(const QorControlPrefs& prefs);

struct DriverRow {
    BusDriverKind kind;
    DriverMaker make;  // none: not built yet
};

std::unique_ptr<IBDriver> makeMelsecNet(const QorControlPrefs& prefs) {
    auto driver = std::make_unique<IBMelSecNet>(prefs.melsecnet_serialport, prefs.melsecnet_baudrate);
    driver->loadAddressMap(prefs.melsecnet_io_addrs[0]);
    return driver;
}

// The maps are read only once the link is up: a driver that failed to start is dropped anyway.
std::unique_ptr<IBDriver> makeModbus(const QorControlPrefs& prefs) {
    auto driver = std::make_unique<IBModBUSInterface>(prefs.modbus_serialport, prefs.modbus_baudrate,
                                                      prefs.modbus_base_io_addr);
    if (driver->isReady()) {
        driver->loadAddressMaps(prefs.modbus_inputs[0], prefs.modbus_outputs[0]);
    }
    return driver;
}

// One row per kind.
const DriverRow kDrivers[] = {
    {BusDriverKind::QorBusSerial, nullptr},    {BusDriverKind::QorBusUdp, nullptr},
    {BusDriverKind::QorBusExtraIo, nullptr},   {BusDriverKind::Modbus, makeModbus},
    {BusDriverKind::MelsecNet, makeMelsecNet},
};

}  // namespace

std::unique_ptr<IBDriver> makeBusDriver(BusDriverKind kind, const QorControlPrefs& prefs) {
    for (const DriverRow& row : kDrivers) {
        if (row.kind == kind && row.make) {
            return row.make(prefs);
        }
    }
    return nullptr;
}
