#include "control/controller_drivers.h"

#include "config/qorcontrol_prefs.h"
#include "drivers/driver.h"
#include "drivers/melsec_driver.h"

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

// One row per kind.
const DriverRow kDrivers[] = {
    {BusDriverKind::QorBusSerial, nullptr},    {BusDriverKind::QorBusUdp, nullptr},
    {BusDriverKind::QorBusExtraIo, nullptr},   {BusDriverKind::Modbus, nullptr},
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
