#include "control/controller_drivers.h"

#include "config/qorcontrol_prefs.h"
#include "drivers/driver.h"
#include "drivers/melsec_driver.h"
#include "drivers/modbus_driver.h"
#include "drivers/qorbus_serial_driver.h"
#include "drivers/qorbus_udp_driver.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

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

// "#SOFTPLC#" as the port gives the soft-PLC stand-in card.
std::unique_ptr<IBDriver> makeQorBusSerial(const QorControlPrefs& prefs) {
    return std::make_unique<IBQorBusSerialDrv>(prefs.qorbus_serialport, false);
}

std::unique_ptr<IBDriver> makeQorBusExtraIo(const QorControlPrefs& prefs) {
    return std::make_unique<IBQorBusSerialDrv>(prefs.qorbus_extra_io_card_serialport, true);
}

// The first qorbus_udp_ncards addresses are the cards; the last entry is the broadcast address.
std::unique_ptr<IBDriver> makeQorBusUdp(const QorControlPrefs& prefs) {
    const int broadcastEntry = int(std::size(prefs.qorbus_ipaddr)) - 1;
    const int count = std::clamp(prefs.qorbus_udp_ncards, 0, broadcastEntry);
    const std::vector<std::string> hosts(std::begin(prefs.qorbus_ipaddr),
                                         std::begin(prefs.qorbus_ipaddr) + count);
    return std::make_unique<IBQorBusUDPDrv>(unsigned(count), hosts, prefs.qorbus_ipaddr[broadcastEntry],
                                            prefs.qorbus_udp_port);
}

// One row per kind.
const DriverRow kDrivers[] = {
    {BusDriverKind::QorBusSerial, makeQorBusSerial},   {BusDriverKind::QorBusUdp, makeQorBusUdp},
    {BusDriverKind::QorBusExtraIo, makeQorBusExtraIo}, {BusDriverKind::Modbus, makeModbus},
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
