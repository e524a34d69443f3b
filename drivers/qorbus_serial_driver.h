// IBQorBusSerialDrv, "QorBUS-Serial": one QorBUS card on a serial line, as the main driver or, in
// extra-I/O mode, as the driver of one more I/O card numbered from 300 behind the main driver.
#pragma once

#include "drivers/qorbus_driver.h"

#include <memory>
#include <string>

class IBQorBusSerialDrv : public IBQorBusDriver {
  public:
    // The card on deviceName ("#SOFTPLC#": the stand-in card), reset and identified.
    IBQorBusSerialDrv(const std::string& deviceName, bool extraIoMode);

    const char* getName() const override { return "QorBUS-Serial"; }
    void refreshInputs() override { refreshInputsCardByCard(); }

    void broadcast(const std::string& text) override;
    void discardAnswers() override;
    bool readAllAnswers(int answersEach, const char* prefix, int* counts, int* values, int t,
                        const char* format) override;
    int getLatencyTicks() const override { return 4; }
    // One card runs on its own clock: nothing to start together or to compare.
    void syncStart(bool) override {}
    void syncClock() override {}

  private:
    IBQorBusSerialDrv(std::unique_ptr<IBQorBusCard> card, bool extraIoMode);
};
