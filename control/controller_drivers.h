// The bus drivers the controller builds its chain from: one factory for every kind, so the rest of
// the controller never names a driver class.
#pragma once

#include <memory>

class IBDriver;
class QorControlPrefs;

enum class BusDriverKind {
    QorBusSerial,   // main driver on qorbus_serialport
    QorBusUdp,      // main driver on the qorbus_udp_* cards
    QorBusExtraIo,  // extra I/O card on qorbus_extra_io_card_serialport
    Modbus,         // modbus_* (address maps loaded once the driver is ready)
    MelsecNet,      // melsecnet_* (address map loaded)
};

// A new driver of kind, set up from prefs, or none when this build has no driver of that kind; the
// controller treats none as a driver that failed to start.
std::unique_ptr<IBDriver> makeBusDriver(BusDriverKind kind, const QorControlPrefs& prefs);
