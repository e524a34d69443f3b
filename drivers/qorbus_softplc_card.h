// IBQorBusSoftPlcCard: the stand-in card of a serial QorBUS driver opened on "#SOFTPLC#". It talks to
// no device: it accepts every request and never answers, so a driver built on it finds no axes and
// no I/O and stays not initialised. It has nothing to do with the soft-PLC program the controller
// runs.
#pragma once

#include "drivers/qorbus_card.h"

class IBQorBusSoftPlcCard : public IBQorBusCard {
  public:
    static constexpr const char* kDeviceName = "#SOFTPLC#";

    IBQorBusSoftPlcCard();
    ~IBQorBusSoftPlcCard() override;

    void drain() override {}
    bool send(const std::string&, char) override { return true; }
    std::optional<std::string> receive(int) override { return std::nullopt; }
    void reset() override;
    // A drives-off fault (10) stays; any other is cleared by a reset.
    void clearError() override;
};
