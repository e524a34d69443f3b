// IBQorBusUDPCard: one QorBUS card reached by UDP on the socket its driver shares between its cards.
// Answers are single datagrams from the card's own address; t counts 30 ms units of waiting.
#pragma once

#include "drivers/qorbus_card.h"

#include <netinet/in.h>

#include <string>

class IBQorBusUDPCard : public IBQorBusCard {
  public:
    // Resolves the card's address at once ("Cannot get net address" and a zero address when the
    // host does not resolve).
    IBQorBusUDPCard(const std::string& host, int port, int socket);

    void drain() override {}
    bool send(const std::string& text, char terminator) override;
    std::optional<std::string> receive(int t) override;
    void reset() override;

    int socket;  // the driver's, not owned; -1 none
    int port;
    std::string host;
    sockaddr_in address{};
};

// Milliseconds a UDP receive waits for an answer with time-out t.
int udpAnswerWaitMs(int t);
