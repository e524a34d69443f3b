// IBQorBusUDPDrv, "QorBUS-UDP": up to ten QorBUS cards over UDP, all on one socket. Requests for all
// cards go out as one broadcast datagram (to the card's own address when there is only one card).
// The cards share the socket's lock, so two threads' requests to different cards take turns.
#pragma once

#include "drivers/qorbus_driver.h"

#include <netinet/in.h>

#include <string>
#include <vector>

class IBQorBusUDPDrv : public IBQorBusDriver {
  public:
    // Builds the socket and the cards on it, resets them and identifies them (discovery). Without a
    // socket, or with two cards on one host, the driver has no cards and is not initialised.
    IBQorBusUDPDrv(unsigned cardCount, const std::vector<std::string>& hosts,
                   const std::string& broadcastHost, int port);
    // Builds the socket and the cards on it, without resetting or identifying them.
    struct TransportOnly {};
    IBQorBusUDPDrv(unsigned cardCount, const std::vector<std::string>& hosts,
                   const std::string& broadcastHost, int port, TransportOnly);
    ~IBQorBusUDPDrv() override;

    const char* getName() const override { return "QorBUS-UDP"; }
    void refreshInputs() override;

    // The RS-485 line of a card: bytes received (-1 on failure, 0 for no such card), and bytes sent.
    int readRs485(int card, int minBytes, int maxBytes, unsigned char* data, int timeoutMs, int terminator);
    bool writeRs485(int card, int length, const unsigned char* data);

    void broadcast(const std::string& text) override;
    void discardAnswers() override;
    bool readAllAnswers(int answersEach, const char* prefix, int* counts, int* values, int t,
                        const char* format) override;
    int getLatencyTicks() const override { return 0; }
    // With fewer than two cards only when forced; up to 10 passes of the two start broadcasts.
    void syncStart(bool force) override;
    // With two cards or more: the cards that lead the slowest by 3 ticks or more fold ticks.
    void syncClock() override;

    int socket = -1;
    int port = 0;
    std::string broadcastHost;
    sockaddr_in broadcastAddress{};
    bool hasBroadcastAddress = false;

  private:
    void openSocket();
    // Makes the cards; false (and no cards) when two share a host.
    bool makeCards(unsigned count, const std::vector<std::string>& hosts);
    bool readOneCardAnswers(int answersEach, const char* prefix, int* counts, int* values, int t,
                            const char* format);
    bool readManyCardAnswers(int answersEach, const char* prefix, int* counts, int* values, int t,
                             const char* format);
    void logMissingAnswers(int answersEach, const char* prefix, int t, const int* counts);
};

// The UDP driver that finished its discovery last (cleared when it is destroyed): how code without a
// driver reaches the RS-485 tunnel.
extern IBQorBusUDPDrv* g_qorbus_udp_driver;
