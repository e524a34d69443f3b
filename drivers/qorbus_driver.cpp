#include "drivers/qorbus_driver.h"

#include "drivers/qorbus_frames.h"
#include "drivers/qorbus_history.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr int kStatusT = 2;
constexpr int kStatusRetryTEmpty = 4;
constexpr int kFaultBroadcastPauseMs = 50;
constexpr int kDrivesNotEnabled = 10;

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

IBQorBusDriver::IBQorBusDriver(bool extraIo) : extraIoMode(extraIo) {
    initialised = false;
    if (getenv("QORCONTROL_SAVE_CMD_HISTORY")) {
        keepCommandHistory();
    }
}

IBQorBusDriver::~IBQorBusDriver() = default;

int IBQorBusDriver::cardStatus(IBQorBusCard& card, bool force) {
    if (!force && (card.errorCode != kQorBusNotResponding || card.lockHeld)) {
        return card.errorCode;
    }
    const int oldCode = card.errorCode;
    CardLock hold(card);
    // Two single polls, no retries: the second only after a time-out, longer when the card has no
    // motion message in hand.
    auto poll = [&card](int t) {
        card.send("S", '\0');
        return card.receive(t);
    };
    card.errorCode = 0;
    std::optional<std::string> answer = poll(kStatusT);
    if (!answer && card.errorCode == kQorBusNotResponding) {
        card.errorCode = 0;
        answer = poll(card.message.empty() ? kStatusRetryTEmpty : kStatusT);
    }
    char letter = 0;
    int enabled = 0;
    if (card.errorCode == 0 && answer && sscanf(answer->c_str(), "S=%c E=%d", &letter, &enabled) == 2 &&
        enabled == 0) {
        card.errorCode = kDrivesNotEnabled;
    }
    if (card.errorCode == kQorBusNotResponding && oldCode != 0) {
        card.errorCode = oldCode;
        if (oldCode == kQorBusNotResponding) {
            card.close();
            card.open();
        }
    }
    return card.errorCode;
}

void IBQorBusDriver::faultBroadcast() {
    if (cards.size() <= 1) {
        return;
    }
    broadcast("D");
    broadcast("D");
    sleepMs(kFaultBroadcastPauseMs);
    discardAnswers();
    sleepMs(kFaultBroadcastPauseMs);
    discardAnswers();
}

bool IBQorBusDriver::reportedQueueLevel(const std::string& answer, int& level) {
    const size_t at = answer.find("Q=", 1);
    unsigned value = 0;
    if (at == std::string::npos || sscanf(answer.c_str() + at, "Q=%x", &value) != 1) {
        return false;
    }
    level = int(value);
    return true;
}

bool IBQorBusDriver::scanValue(const char* text, const char* format, int& value) {
    if (format && strcmp(format, "%d") == 0) {
        return sscanf(text, "%d", &value) == 1;
    }
    unsigned hex = 0;
    if (sscanf(text, "%x", &hex) != 1) {
        return false;
    }
    value = int(hex);
    return true;
}

AllCardsLock::AllCardsLock(IBQorBusDriver& driver) : driver_(driver) {
    for (auto& card : driver_.cards) {
        card->acquire();
    }
}

AllCardsLock::~AllCardsLock() {
    for (auto card = driver_.cards.rbegin(); card != driver_.cards.rend(); ++card) {
        (*card)->release();
    }
}
