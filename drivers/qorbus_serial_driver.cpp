/*
 * Talks to the cards in its list one after another: broadcast hands the text to each card's send,
 * and readAllAnswers collects with receive in rounds, one answer per card and round. The public
 * constructor first stores the card through the private one and only then resets and identifies
 * it, since both steps need a card to talk to. A collection reports through counts, values and
 * queueLowFlag.
 */
#include "drivers/qorbus_serial_driver.h"

#include "drivers/qorbus_frames.h"
#include "drivers/qorbus_serial_card.h"
#include "drivers/qorbus_softplc_card.h"

#include <cstdio>

#include <cstring>

namespace {

constexpr int kSerialQueueLowBelow = 90;
constexpr int kSerialQueueLowBelowDoubleBuffer = 180;

std::unique_ptr<IBQorBusCard> cardOn(const std::string& deviceName) {
    if (deviceName == IBQorBusSoftPlcCard::kDeviceName) {
        fputs("Using SoftPlc\n", stdout);
        return std::make_unique<IBQorBusSoftPlcCard>();
    }
    return std::make_unique<IBQorBusSerialCard>(deviceName);
}

}  // namespace

IBQorBusSerialDrv::IBQorBusSerialDrv(const std::string& deviceName, bool extraIo)
    : IBQorBusSerialDrv(cardOn(deviceName), extraIo) {
    reset();
    discoverCards(false);
}

IBQorBusSerialDrv::IBQorBusSerialDrv(std::unique_ptr<IBQorBusCard> card, bool extraIo)
    : IBQorBusDriver(extraIo) {
    cards.push_back(std::move(card));
}

void IBQorBusSerialDrv::broadcast(const std::string& text) {
    for (auto& card : cards) {
        card->send(text, '\0');
    }
}

void IBQorBusSerialDrv::discardAnswers() {
    AllCardsLock hold(*this);  // never another thread's answer
    for (auto& card : cards) {
        card->drain();
    }
}

bool IBQorBusSerialDrv::readAllAnswers(int answersEach, const char* prefix, int* counts, int* values, int t,
                                       const char* format) {
    const size_t prefixLength = strlen(prefix);
    for (unsigned i = 0; i < cards.size(); ++i) {
        counts[i] = 0;
        if (values) {
            values[i] = 0;
        }
    }
    // A time-out left by an earlier collection must not end this one: errorCode is tested after
    // each receive, and a nonzero value stops the collection at once.
    if (errorCode == kQorBusNotResponding) {
        errorCode = 0;
    }
    queueLowFlag = false;
    bool all = true;
    for (int round = 0; round < answersEach; ++round) {
        for (unsigned i = 0; i < cards.size(); ++i) {
            std::optional<std::string> answer = cards[i]->receive(t);
            if (answer && answer->compare(0, prefixLength, prefix) == 0) {
                ++counts[i];
                if (values) {
                    scanValue(answer->c_str() + prefixLength, format, values[i]);
                }
                int level = 0;
                // The level counts only when one answer per card was asked for, and 0 is not low.
                // A level of 120 is low with doubleBuffer (below 180) but not without it (90 or
                // more).
                if (answersEach == 1 && reportedQueueLevel(*answer, level) && level > 0 &&
                    level < (doubleBuffer ? kSerialQueueLowBelowDoubleBuffer : kSerialQueueLowBelow)) {
                    queueLowFlag = true;
                }
            }
            if (errorCode != 0) {
                faultBroadcast();
                return false;
            }
        }
    }
    for (unsigned i = 0; i < cards.size(); ++i) {
        all = all && counts[i] >= answersEach;
    }
    return all;
}
