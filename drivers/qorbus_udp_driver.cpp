/*
 * Serves all its cards over one UDP socket: a request goes out as one broadcast, and the answers
 * are sorted to the cards by sender address. Construction opens the socket, makes the cards and
 * only then resets and identifies them; when no card was made, it stops before that. A single card
 * is addressed directly, so broadcast and readAllAnswers both branch on the number of cards.
 * Collections report through counts, values, errorCode and queueLowFlag.
 */
#include "drivers/qorbus_udp_driver.h"

#include "drivers/qorbus_frames.h"
#include "drivers/qorbus_history.h"
#include "drivers/qorbus_udp.h"
#include "drivers/qorbus_udp_card.h"
#include "platform/program_log.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr int kAnswerGapMs = 30;  // wait for each further answer of a collection
constexpr int kCollectionRepeatPauseMs = 2;
constexpr int kUdpQueueLowBelow = 122;
constexpr int kUdpQueueLowBelowDoubleBuffer = 180;
// A flood on the socket cannot keep a discard going for ever.
constexpr int kMaxDiscarded = 4096;

bool beginsWith(const std::string& text, const char* prefix) {
    return text.compare(0, strlen(prefix), prefix) == 0;
}

}  // namespace

IBQorBusUDPDrv::IBQorBusUDPDrv(unsigned count, const std::vector<std::string>& hosts,
                               const std::string& broadcast, int cardPort, TransportOnly)
    : IBQorBusDriver(false) {
    // With fewer hosts than cards, or no broadcast host, the driver stays without socket and
    // cards, which the public constructor recognises by the empty list.
    if (broadcast.empty() || hosts.size() < count) {
        return;
    }
    // A single card is its own broadcast target, so its host is the one that openSocket resolves.
    broadcastHost = count == 1 ? hosts[0] : broadcast;
    port = cardPort;
    openSocket();
    if (socket >= 0) {
        makeCards(count, hosts);
    }
}

IBQorBusUDPDrv::IBQorBusUDPDrv(unsigned count, const std::vector<std::string>& hosts,
                               const std::string& broadcast, int cardPort)
    : IBQorBusUDPDrv(count, hosts, broadcast, cardPort, TransportOnly{}) {
    if (cards.empty()) {
        return;
    }
    reset();
    discoverCards(true);
}

IBQorBusUDPDrv::~IBQorBusUDPDrv() {
    // The global pointer is withdrawn first, so that it does not outlast the driver. The cards go
    // before the socket is closed, because they hold its number without owning it.
    if (g_qorbus_udp_driver == this) {
        g_qorbus_udp_driver = nullptr;
    }
    cards.clear();
    if (socket >= 0) {
        shutdown(socket, SHUT_RDWR);
        ::close(socket);
    }
}

void IBQorBusUDPDrv::openSocket() {
    sockaddr_in resolved{};
    if (port < 0) {
        return;
    }
    if (!resolveHost(broadcastHost, port, resolved)) {
        perror("Cannot get net address");
        return;
    }
    socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        perror("Cannot create UPD socket:");
        return;
    }
    // The variable fixes the local port. If bind fails, the error is printed and the socket stays
    // in use, with a port chosen by the system.
    if (const char* localPort = getenv("QORCONTROL_UDP_PORT")) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        local.sin_port = htons(uint16_t(atoi(localPort)));
        if (bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            perror("bind udp port");
        }
    }
    const int on = 1;
    if (setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        perror("cannot set broadcast flag:");
        return;
    }
    // Set only once the socket may broadcast. Without it, broadcast sends nothing to several
    // cards, while a single card is still reached through its own address.
    broadcastAddress = resolved;
    hasBroadcastAddress = true;
    discardAnswers();
}

bool IBQorBusUDPDrv::makeCards(unsigned count, const std::vector<std::string>& hosts) {
    unsigned broadcastNet[4];
    const bool broadcastDotted = sscanf(broadcastHost.c_str(), "%u.%u.%u.%u", &broadcastNet[0],
                                        &broadcastNet[1], &broadcastNet[2], &broadcastNet[3]) == 4;
    for (unsigned a = 0; a < count; ++a) {
        for (unsigned i = 0; i < a; ++i) {
            // Answers are matched to cards by address and the search stops at the first match, so
            // of two cards with one host the second would never be credited. The list is emptied,
            // and the constructor then skips reset and discovery. Only the host texts are
            // compared.
            if (hosts[a] == hosts[i]) {
                fprintf(g_log_file, "QorBUS Duplicate card IP Address %u-%u !\n", a, i);
                cards.clear();
                return false;
            }
        }
        unsigned net[4];
        // Compares the first three numbers of both dotted addresses and only warns. Host names, or
        // a single card, skip the test.
        if (count > 1 && broadcastDotted &&
            sscanf(hosts[a].c_str(), "%u.%u.%u.%u", &net[0], &net[1], &net[2], &net[3]) == 4 &&
            (net[0] != broadcastNet[0] || net[1] != broadcastNet[1] || net[2] != broadcastNet[2])) {
            fprintf(g_log_file, "WARNING card %u IP address does not match broadcast address\n", a);
        }
        cards.push_back(std::make_unique<IBQorBusUDPCard>(hosts[a], port, socket));
        // The cards read from one socket, so they share the first card's lock. The call follows
        // push_back because front() needs an element; card 0 is passed to itself.
        cards.back()->shareLockOf(*cards.front());
    }
    return true;
}

void IBQorBusUDPDrv::refreshInputs() {
    if (cards.size() > 1) {
        refreshInputsByBroadcast();
    } else {
        refreshInputsCardByCard();
    }
}

void IBQorBusUDPDrv::broadcast(const std::string& text) {
    // The card's send records the command itself, so this branch leaves before the record below,
    // which uses -1 because no single card is meant.
    if (cards.size() == 1) {
        cards[0]->send(text, '\0');
        return;
    }
    if (commandHistoryKept()) {
        recordCommand(-1, text.c_str());
    }
    if (socket < 0 || !hasBroadcastAddress) {
        return;
    }
    const std::string frame = broadcastFrame(text);
    if (sendto(socket, frame.data(), frame.size(), 0, reinterpret_cast<const sockaddr*>(&broadcastAddress),
               sizeof broadcastAddress) != ssize_t(frame.size())) {
        perror("Error broadcasting QorBUS message");
    }
}

void IBQorBusUDPDrv::discardAnswers() {
    if (socket < 0) {
        return;
    }
    // readManyCardAnswers can get here while collectValues already holds the same lock, so the
    // lock has to admit the thread that owns it.
    AllCardsLock hold(*this);  // never another thread's answer
    for (int dropped = 0; dropped < kMaxDiscarded; ++dropped) {
        char bytes[kMaxDatagram];
        // Ends as soon as nothing is waiting or on any other error. An empty datagram returns 0
        // and is discarded like the rest.
        if (recv(socket, bytes, sizeof bytes, MSG_DONTWAIT) < 0) {
            return;
        }
    }
}

bool IBQorBusUDPDrv::readAllAnswers(int answersEach, const char* prefix, int* counts, int* values, int t,
                                    const char* format) {
    for (unsigned i = 0; i < cards.size(); ++i) {
        counts[i] = 0;
        if (values) {
            values[i] = 0;
        }
    }
    if (errorCode == kQorBusNotResponding) {
        errorCode = 0;
    }
    // With no cards no answer can be missing, so the collection counts as complete.
    if (cards.empty()) {
        return true;
    }
    if (cards.size() == 1) {
        return readOneCardAnswers(answersEach, prefix, counts, values, t, format);
    }
    return readManyCardAnswers(answersEach, prefix, counts, values, t, format);
}

// Calls receive exactly answersEach times. A missing or differently beginning answer is not
// counted and not asked for again, so one miss makes the result false, though the remaining
// answers are still read. The card's state is taken over into errorCode at the end.
bool IBQorBusUDPDrv::readOneCardAnswers(int answersEach, const char* prefix, int* counts, int* values, int t,
                                        const char* format) {
    IBQorBusCard& card = *cards[0];
    for (int k = 0; k < answersEach; ++k) {
        std::optional<std::string> answer = card.receive(t);
        if (!answer || !beginsWith(*answer, prefix)) {
            continue;
        }
        ++counts[0];
        if (values) {
            scanValue(answer->c_str() + strlen(prefix), format, values[0]);
        }
        int level = 0;
        if (answersEach == 1 && reportedQueueLevel(*answer, level)) {
            // The flag is only rewritten when the answer reports a level; otherwise it keeps its
            // value. A level of 150 is low with doubleBuffer (below 180) but not without it (122
            // or more).
            queueLowFlag =
                level > 0 && level < (doubleBuffer ? kUdpQueueLowBelowDoubleBuffer : kUdpQueueLowBelow);
        }
    }
    errorCode = cardStatus(card, false);
    return counts[0] == answersEach;
}

// Takes the answers in whatever order the cards send them. The first may take the time-out of t,
// 35 ms for 1 and 30 ms for 0, and each counted answer grants 30 ms for the next, before any
// stretching by deadlineAfterMs. On a false result, counts and values keep what had arrived until
// then.
bool IBQorBusUDPDrv::readManyCardAnswers(int answersEach, const char* prefix, int* counts, int* values, int t,
                                         const char* format) {
    const size_t prefixLength = strlen(prefix);
    bool queueLowMark = false;
    bool repeated = false;
    unsigned complete = 0;  // cards with all their answers
    // Only a counted answer starts a new wait: skipped datagrams never stretch the time-out.
    int64_t deadline = deadlineAfterMs(t != 0 ? udpAnswerWaitMs(t) : kAnswerGapMs);
    for (;;) {
        const WaitResult wait = waitReadable(socket, deadline);
        if (wait == WaitResult::TimedOut) {
            errorCode = kQorBusNotResponding;
            logMissingAnswers(answersEach, prefix, t, counts);
            return false;
        }
        if (wait == WaitResult::Failed) {
            perror("read-all-answers select");
            errorCode = kQorBusNotResponding;
            return false;
        }
        const Datagram datagram = receiveDatagram(socket);
        if (datagram.status == Datagram::Status::Failed) {
            perror("Error receiving broadcast answer:");
            return false;
        }
        if (datagram.status == Datagram::Status::NothingThere) {
            // After a second empty read the collection is given up. What has arrived by then is
            // thrown away, so that the next request does not take it for its own answers.
            if (repeated) {
                discardAnswers();
                return false;
            }
            fprintf(g_log_file, "read-all repeat recvfrom n=%d errno=%d\n", datagram.result, datagram.error);
            std::this_thread::sleep_for(std::chrono::milliseconds(kCollectionRepeatPauseMs));
            repeated = true;
            deadline = deadlineAfterMs(kAnswerGapMs);
            continue;
        }
        if (!datagram.ipv4) {
            fprintf(g_log_file, "Bad Family %d\n", datagram.family);
            continue;
        }
        unsigned card = 0;
        // The cast relies on makeCards, which puts only IBQorBusUDPCard objects into the list. A
        // datagram from an unknown sender is dropped without renewing the deadline.
        while (card < cards.size() &&
               !sameAddress(datagram.from, static_cast<IBQorBusUDPCard&>(*cards[card]).address)) {
            ++card;
        }
        if (card == cards.size()) {
            continue;
        }
        const std::string& text = datagram.text;
        // A fault of one card ends the collection for all of them. errorCard keeps the index of
        // the card, and errorCode is set before faultBroadcast is called.
        if (isFaultReport(text.c_str())) {
            fprintf(g_log_file, "QorBUS ERROR: %s\n", text.c_str());
            errorCode = faultCodeFromReport(text.c_str());
            errorCard = int(card);
            faultBroadcast();
            if (commandHistoryKept() && errorCode == 12) {
                dumpCommandHistory();
            }
            return false;
        }
        const char* found = strstr(text.c_str(), prefix);
        const bool matches = found == text.c_str();
        // A prefix further inside the text is accepted only when values are wanted and the prefix
        // has more than four characters: "MtrTemp=" may follow other text, while "B=" must begin
        // the answer. A rejected answer neither counts nor renews the deadline.
        if (!matches && !(values && prefixLength > 4 && found)) {
            fprintf(g_log_file, "Got wrong result from card %u: '%s' instead of '%s' cpu %d\n", card,
                    text.c_str(), prefix, 0);
            continue;
        }
        if (values) {
            scanValue(found + prefixLength, format, values[card]);
        }
        int level = 0;
        if (matches && answersEach == 1 && reportedQueueLevel(text, level) && level >= 1 &&
            level < kUdpQueueLowBelow) {
            queueLowMark = true;
        }
        // Equality makes each card complete only once. With two cards and one answer each, a
        // second answer from card 0 raises its count to 2 but leaves complete at 1, so card 1 is
        // still waited for.
        if (++counts[card] == answersEach) {
            ++complete;
        }
        if (complete == cards.size()) {
            // One low card is enough to set the mark. The flag is replaced only here, at the end
            // of a full collection whose last answer began with the prefix; after a time-out or a
            // fault it keeps its old value.
            if (matches) {
                queueLowFlag = queueLowMark;
            }
            return true;
        }
        deadline = deadlineAfterMs(kAnswerGapMs);
    }
}

void IBQorBusUDPDrv::logMissingAnswers(int answersEach, const char* prefix, int t, const int* counts) {
    fprintf(g_log_file, "Timeout %d/%d waiting for QorBUS MAnswer expecting '%s' cpu%d\n", t, answersEach,
            prefix, 0);
    fputs("MAStatus = ", g_log_file);
    // Lists the answers counted for each card: "card0(1) card1(0)" shows that card 1 stayed silent
    // or sent nothing that matched.
    for (unsigned i = 0; i < cards.size(); ++i) {
        fprintf(g_log_file, "card%u(%d) ", i, counts[i]);
    }
    fputs("\n", g_log_file);
}
