// Requests for code that holds no controller: the RS-485 line tunnelled through a card, and values
// collected from every card at once.
#include "drivers/qorbus_clock.h"
#include "drivers/qorbus_frames.h"
#include "drivers/qorbus_request_table.h"
#include "drivers/qorbus_udp_driver.h"
#include "platform/program_log.h"

#include <cctype>
#include <cstdio>
#include <thread>

namespace {

using Id = QorBusRequestId;

constexpr int kRs485PauseMs = 2;
constexpr int kRs485Errors = 3;
constexpr int kMaxRs485Frame = 256;  // 2 x length + 5 must stay below this

constexpr float kBValueScale = 0.13311913064200018f;
constexpr float kV4CurrentDivisor = 1000;
constexpr float kAbsCurrentDivisor = 10.192250922509224f;
constexpr float kCurrentDivisor = 13.212177121771221f;

struct BaudCode {
    int baud, code;
};
constexpr BaudCode kBaudCodes[] = {{9600, 1}, {19200, 2}, {38400, 3}, {57600, 4}, {115200, 5}, {230400, 6}};
constexpr int kDefaultBaudCode = 5;

void pauseMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// V4 firmware takes the tunnel requests as they are, older firmware with a leading '#'.
std::string tunnelRequest(const IBQorBusCard& card, const std::string& request) {
    return card.v4Firmware ? request : "#" + request;
}

// The answer, after an optional '#', begins "OK".
AnswerVerdict tunnelOk(const std::string& answer) {
    // The start is 1 only when a first character exists, so compare never starts beyond the end.
    // An empty answer or a lone '#' leaves nothing to match and is stale.
    const size_t start = !answer.empty() && answer[0] == '#' ? 1 : 0;
    return answer.compare(start, 2, "OK") == 0 ? AnswerVerdict::Accept : AnswerVerdict::Stale;
}

int hexValue(char c) {
    // The character functions are undefined for negative char values, hence the casts. 'c' gives
    // 12, and so does 'C'.
    if (!std::isxdigit(static_cast<unsigned char>(c))) {
        return -1;
    }
    return std::isdigit(static_cast<unsigned char>(c))
               ? c - '0'
               : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

// Two hexadecimal digits at text[at]; -1 when the text ends or holds something else there.
int hexByteAt(const std::string& text, size_t at) {
    // The length is tested first, so neither digit is read past the end. "7F" gives 7 * 16 + 15 =
    // 127.
    if (at + 1 >= text.size() || hexValue(text[at]) < 0 || hexValue(text[at + 1]) < 0) {
        return -1;
    }
    return hexValue(text[at]) * 16 + hexValue(text[at + 1]);
}

}  // namespace

bool IBQorBusDriver::setRs485BaudRate(int card, int baud) {
    if (card < 0 || unsigned(card) >= cards.size() || !cards[size_t(card)]->hasAbs) {
        return false;
    }
    // A rate that is not in the table keeps this code, so 14400 is sent as "JB5", just like
    // 115200.
    int code = kDefaultBaudCode;
    for (const BaudCode& entry : kBaudCodes) {
        code = entry.baud == baud ? entry.code : code;
    }
    IBQorBusCard& target = *cards[size_t(card)];
    return askCard(target, Id::Rs485Baud, tunnelRequest(target, requestText("JB%d", code)), tunnelOk)
        .has_value();
}

bool IBQorBusUDPDrv::writeRs485(int card, int length, const unsigned char* data) {
    if (card < 0 || unsigned(card) >= cards.size() || length < 0) {
        return false;
    }
    IBQorBusCard& target = *cards[size_t(card)];
    // 125 bytes are the most that pass: 2 * 125 + 5 = 255, while 126 would give 257. The length
    // therefore always fits the two hexadecimal digits of the header.
    if (!target.hasAbs || 2 * length + 5 >= kMaxRs485Frame) {
        return false;
    }
    // The bytes 0x01 and 0xA0 become "JW02:01A0", with a '#' in front for older firmware.
    std::string request = requestText("JW%02x:", unsigned(length));
    for (int i = 0; i < length; ++i) {
        request += requestText("%02X", data[i]);
    }
    return askCard(target, Id::Rs485Write, tunnelRequest(target, request), tunnelOk).has_value();
}

// Polls the card with "JR" and gathers bytes until maxBytes are stored, the terminator was seen,
// an empty answer comes with at least minBytes stored, or the time is up. The result is the number
// of bytes in data, which after a time-out can be below minBytes. An unknown card gives 0, a card
// without hasAbs or too many bad answers -1. A negative terminator matches no byte.
int IBQorBusUDPDrv::readRs485(int card, int minBytes, int maxBytes, unsigned char* data, int timeoutMs,
                              int terminator) {
    if (card < 0 || unsigned(card) >= cards.size()) {
        return 0;
    }
    IBQorBusCard& target = *cards[size_t(card)];
    if (!target.hasAbs) {
        return -1;
    }
    const int64_t start = millisecondsNow();
    if (timeoutMs > kRs485PauseMs) {
        pauseMs(kRs485PauseMs);
    }
    const std::string request = tunnelRequest(target, "JR");
    int received = 0;
    int errors = 0;
    for (;;) {
        std::optional<std::string> answer;
        {
            // The lock covers one request and its answer, so that they stay together, and is
            // released before the pause so that other threads can use the card between polls.
            CardLock hold(target);
            target.send(request, '\0');
            answer = target.receive(qorbusRequest(Id::Rs485Read).rule.t);
        }
        const std::string text =
            answer ? answer->substr(!answer->empty() && (*answer)[0] == '#' ? 1 : 0) : "";
        const int count = hexByteAt(text, 0);
        // A good answer is a two-digit count, then ':' and the data, as in "02:0D0A". A count of 0
        // needs no colon. A missing answer has become an empty text and fails here too.
        if (!answer || count < 0 || (count > 0 && (text.size() < 3 || text[2] != ':'))) {
            fprintf(g_log_file, "Error recv485: %s\n", text.c_str());
            // Errors add up over the whole call, and good answers in between do not clear them. A
            // bad answer skips the time-out test below, so this count is what ends a run of them.
            if (++errors >= kRs485Errors) {
                return -1;
            }
            continue;
        }
        bool done = count == 0 && received >= minBytes;
        // A count above the digits present stops at the answer's end.
        for (int i = 0; i < count; ++i) {
            // Byte i has its digits at 3 + 2 * i: in "02:0D0A" byte 1 is read at 5 and gives 10.
            const int byte = hexByteAt(text, 3 + 2 * size_t(i));
            if (byte < 0) {
                break;
            }
            if (received < maxBytes) {
                data[received++] = static_cast<unsigned char>(byte);
            }
            if (received >= maxBytes) {
                done = true;
                break;
            }
            // The terminator ends the polling, not this loop: bytes behind it in the same answer
            // are still stored, as far as maxBytes allows.
            done = done || byte == terminator;
        }
        if (done) {
            return received;
        }
        const int64_t elapsed = millisecondsNow() - start;
        if (elapsed >= timeoutMs) {
            return received;
        }
        // With 2 ms or less left the next poll follows at once, since a pause would use up the
        // rest of the time.
        if (timeoutMs - elapsed > kRs485PauseMs) {
            pauseMs(kRs485PauseMs);
        }
    }
}

bool IBQorBusDriver::cardsCanCollect(int n, const void* values) const {
    if (n <= 0 || !values) {
        return false;
    }
    for (const auto& card : cards) {
        // Disabled drives do not prevent a collection, but any other error on a single card
        // refuses it before a request is sent.
        if (card->errorCode != 0 && card->errorCode != kQorBusDrivesNotEnabled) {
            return false;
        }
    }
    return true;
}

// Sends one request to all cards and takes one answer from each. The vectors are sized by the
// number of cards and not by the caller's n, because readAllAnswers writes an entry for every
// card. The lock spans request and answers, so no other thread's exchange gets in between.
bool IBQorBusDriver::collectValues(const char* request, const char* prefix, const char* format,
                                   std::vector<int>& counts, std::vector<int>& values) {
    counts.assign(cards.size(), 0);
    values.assign(cards.size(), 0);
    AllCardsLock hold(*this);
    broadcast(request);
    const bool collected = readAllAnswers(1, prefix, counts.data(), values.data(), kCollectValuesT, format);
    for (auto& card : cards) {
        // A time-out left on a card would make cardsCanCollect refuse the next collection. Other
        // errors stay for the caller to see.
        if (card->errorCode == kQorBusNotResponding) {
            card->clearError();
        }
    }
    return collected;
}

bool IBQorBusDriver::readBValues(int n, float* values) {
    std::vector<int> counts, raw;
    if (!cardsCanCollect(n, values) || !collectValues("B", "B=", nullptr, counts, raw)) {
        return false;
    }
    // All cards are asked, but only the first n are stored. Entries of values beyond the number of
    // cards are left untouched.
    for (size_t i = 0; i < cards.size() && i < size_t(n); ++i) {
        const float value = float(raw[i]);
        values[i] = counts[i] == 0 ? 0 : cards[i]->v4Firmware ? value : value * kBValueScale;
    }
    return true;
}

bool IBQorBusDriver::readMotorCurrents(int n, float* values) {
    if (!cardsCanCollect(n, values)) {
        return false;
    }
    // One request goes to all cards, so card 0 decides its form, while the divisor below is chosen
    // for each card. A raw 2500 from a card with V4 firmware gives 2.5.
    const bool v4 = !cards.empty() && cards[0]->v4Firmware;
    std::vector<int> counts, raw;
    if (!collectValues(v4 ? "AC" : "A2", v4 ? "MC=" : "A=", v4 ? "%d" : nullptr, counts, raw)) {
        return false;
    }
    for (size_t i = 0; i < cards.size() && i < size_t(n); ++i) {
        const IBQorBusCard& card = *cards[i];
        const float divisor = card.v4Firmware ? kV4CurrentDivisor
                              : card.hasAbs   ? kAbsCurrentDivisor
                                              : kCurrentDivisor;
        values[i] = counts[i] == 0 ? 0 : float(raw[i]) / divisor;
    }
    return true;
}

bool IBQorBusDriver::readMotorTemperatures(int n, int* values) {
    if (!cardsCanCollect(n, values)) {
        return false;
    }
    const size_t used = std::min(cards.size(), size_t(n));
    bool anyAbs = false;
    for (size_t i = 0; i < used; ++i) {
        anyAbs = anyAbs || cards[i]->hasAbs;
    }
    // Passing this test also means that there is at least one card, which the access to cards[0]
    // below relies on.
    if (!anyAbs) {
        std::fill(values, values + used, 0);
        return false;
    }
    const bool v4 = cards[0]->v4Firmware;
    std::vector<int> counts, raw;
    const bool collected =
        collectValues(v4 ? "T" : "#T", v4 ? "MtrTemp=" : "#T=", v4 ? "%d" : nullptr, counts, raw);
    // Unlike the other two readers, this one fills values even after an incomplete collection:
    // cards that answered keep their reading, the others get 0, and the result is false.
    for (size_t i = 0; i < used; ++i) {
        values[i] = counts[i] == 0 ? 0 : raw[i];
    }
    return collected;
}
