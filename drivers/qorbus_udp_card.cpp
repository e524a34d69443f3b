/*
 * Sends requests to one card as UDP frames and picks that card's answers from a socket on which
 * other cards' datagrams arrive as well. An accepted answer passes through line; a fault report
 * becomes errorCode and an empty result. A datagram from another sender is taken off the socket
 * and dropped, so request and answer belong together under the lock that the driver's cards share.
 */
#include "drivers/qorbus_udp_card.h"

#include "drivers/qorbus_clock.h"
#include "drivers/qorbus_frames.h"
#include "drivers/qorbus_history.h"
#include "drivers/qorbus_request_table.h"
#include "drivers/qorbus_udp.h"
#include "platform/program_log.h"

#include <sys/socket.h>

#include <cstdio>
#include <thread>

namespace {

constexpr int kTimeUnitMs = 30;
constexpr int kShortWaitMs = 15;
constexpr int kCardRepeatPauseMs = 2;

}  // namespace

int udpAnswerWaitMs(int t) {
    // A time-out of 1 gives 35 ms and 3 gives 95 ms; 0 or less gives the short wait of 15 ms.
    return t >= 1 ? t * kTimeUnitMs + 5 : kShortWaitMs;
}

IBQorBusUDPCard::IBQorBusUDPCard(const std::string& cardHost, int cardPort, int driverSocket)
    : socket(driverSocket), port(cardPort), host(cardHost) {
    if (!resolveHost(host, port, address)) {
        perror("Cannot get net address");
        address = sockaddr_in{};
    }
}

bool IBQorBusUDPCard::send(const std::string& text, char terminator) {
    if (socket < 0) {
        return false;
    }
    // Recorded before sending, so the history also holds requests that sendto then refuses.
    if (commandHistoryKept()) {
        recordCommand(cardNumber, text.c_str());
    }
    const QorBusFrame frame = udpFrame(text, terminator);
    if (sendto(socket, frame.bytes, frame.size, 0, reinterpret_cast<const sockaddr*>(&address),
               sizeof address) != ssize_t(frame.size)) {
        perror("Error sending message to remote drive");
        fprintf(g_log_file, "%d - Card %d: %s\n", socket, cardNumber, host.c_str());
        return false;
    }
    return true;
}

std::optional<std::string> IBQorBusUDPCard::receive(int t) {
    if (socket < 0) {
        return std::nullopt;
    }
    // Only an earlier time-out is forgotten. A fault code stays until a newer error replaces it or
    // it is cleared.
    if (errorCode == kQorBusNotResponding) {
        errorCode = 0;
    }
    // Datagrams that are skipped (foreign, not IPv4) do not restart the wait: a stream of them
    // cannot keep the card's lock beyond its time-out.
    int64_t deadline = deadlineAfterMs(udpAnswerWaitMs(t));
    bool repeated = false;
    for (;;) {
        const WaitResult wait = waitReadable(socket, deadline);
        if (wait == WaitResult::TimedOut) {
            errorCode = kQorBusNotResponding;
            fprintf(g_log_file, "Timeout waiting for QorBus card %d - %s.\n", cardNumber, host.c_str());
            return std::nullopt;
        }
        if (wait == WaitResult::Failed) {
            perror("Error waiting for UDP socket:");
            return std::nullopt;
        }
        const Datagram datagram = receiveDatagram(socket);
        if (datagram.status == Datagram::Status::NothingThere) {
            // The socket was reported readable but held nothing. One more wait of the short length
            // is granted; a second miss gives up without setting errorCode.
            if (repeated) {
                return std::nullopt;
            }
            fprintf(g_log_file, "repeat recvfrom n=%d errno=%d\n", datagram.result, datagram.error);
            std::this_thread::sleep_for(std::chrono::milliseconds(kCardRepeatPauseMs));
            repeated = true;
            deadline = deadlineAfterMs(kShortWaitMs);
            continue;
        }
        if (datagram.status == Datagram::Status::Failed) {
            perror("Error receiving message from remote drive:");
            fprintf(g_log_file, "%d - Card %d: %s\n", socket, cardNumber, host.c_str());
            return std::nullopt;
        }
        if (!datagram.ipv4) {
            fprintf(g_log_file, "Bad Family %d\n", datagram.family);
            continue;
        }
        if (!sameAddress(datagram.from, address)) {
            continue;
        }
        keepLine(datagram.text.data(), datagram.text.size());
        // The sender was checked above, so a fault is only booked on the card that reported it.
        // The caller gets no text and has to look at errorCode.
        if (isFaultReport(line.c_str())) {
            fprintf(g_log_file, "%s Card %d - %s ERROR: %s\n", timeStampText(), cardNumber, host.c_str(),
                    line.c_str());
            errorCode = faultCodeFromReport(line.c_str());
            if (commandHistoryKept() && errorCode == 12) {
                dumpCommandHistory();
            }
            return std::nullopt;
        }
        return line;
    }
}

void IBQorBusUDPCard::reset() {
    // Cleared before the exchange, so that an error raised while waiting for the answer to "R" is
    // not wiped here.
    errorCode = 0;
    askCard(*this, QorBusRequestId::Reset, "R");
    resetMessageBuilder();
}
