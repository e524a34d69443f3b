#include "control/controller_drivers.h"

#include "config/qorcontrol_prefs.h"
#include "drivers/driver.h"

namespace {

using DriverMaker = std::unique_ptr<IBDriver> (*)(const QorControlPrefs& prefs);

struct DriverRow {
    BusDriverKind kind;
    DriverMaker make;  // none: not built yet
};

// One row per kind.
const DriverRow kDrivers[] = {
    {BusDriverKind::QorBusSerial, nullptr},  {BusDriverKind::QorBusUdp, nullptr},
    {BusDriverKind::QorBusExtraIo, nullptr}, {BusDriverKind::Modbus, nullptr},
    {BusDriverKind::MelsecNet, nullptr},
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
