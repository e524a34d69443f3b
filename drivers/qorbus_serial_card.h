// IBQorBusSerialCard: one QorBUS card on its own serial line, 115200 baud (230400 with QORBUS_230400),
// 8 data bits, one stop bit, parity checking off. Answers are lines ended by CR or LF; each read
// waits at most 5 ms between bytes and 50 ms in all.
#pragma once

#include "drivers/qorbus_card.h"

#include <string>

class IBQorBusSerialCard : public IBQorBusCard {
  public:
    // Opens the port at once.
    explicit IBQorBusSerialCard(const std::string& deviceName);
    ~IBQorBusSerialCard() override;

    void open() override;
    void close() override;
    void drain() override;
    bool send(const std::string& text, char terminator) override;
    std::optional<std::string> receive(int t) override;
    void reset() override;

    bool isOpen() const { return port >= 0; }

    int port = -1;  // file descriptor of the open line
    std::string deviceName;

  private:
    bool writeBare(const char* bytes, size_t length);
    // The next line within the read time-out, empty lines skipped; false on a time-out or error.
    bool readLine(std::string& text);
};
