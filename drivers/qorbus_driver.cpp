/*
 * Restarts the cards and starts them together, polls a single card's fault state, and parses
 * numbers out of answers, the same way for serial and UDP. What depends on the transport goes
 * through broadcast and discardAnswers, which the derived drivers supply. A card's fault lives in
 * its own errorCode, which cardStatus both reads and rewrites; the driver's errorCode is separate,
 * and reset clears both.
 */
#include "drivers/qorbus_driver.h"

#include "drivers/qorbus_frames.h"
#include "drivers/qorbus_history.h"
#include "drivers/qorbus_request_table.h"
#include "platform/program_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr int kStatusRetryTEmpty = 4;
constexpr int kFaultBroadcastPauseMs = 50;
constexpr int kResetSettleMs = 450;

// QORCONTROL_FORCE_N_AXIES as read once; -1 until then.
std::atomic<int> forcedAxisCount{-1};

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

IBQorBusDriver::IBQorBusDriver(bool extraIo) : extraIoMode(extraIo) {
    initialised = false;
    if (extraIoMode) {
        // Discovery counts on from these totals; variableCount is left at 0.
        axisCount = inputCount = outputCount = analogInCount = analogOutCount = kExtraIoFirstNumber;
    } else if (g_simulated_io || g_opcua_server_running) {
        image.reset(allocSimulIoImage());
    }
    if (getenv("QORCONTROL_SAVE_CMD_HISTORY")) {
        keepCommandHistory();
    }
}

IBQorBusDriver::~IBQorBusDriver() = default;

int IBQorBusDriver::getNumAxes() const {
    // -1 means not read yet and 0 means nothing is forced, so the environment is looked up once. A
    // text that is not a number counts as 0.
    if (forcedAxisCount < 0 && !extraIoMode) {
        const char* forced = getenv("QORCONTROL_FORCE_N_AXIES");
        forcedAxisCount = forced ? atoi(forced) : 0;
    }
    return forcedAxisCount > 0 ? forcedAxisCount.load() : int(axisCount);
}

int IBQorBusDriver::getBufferMode() const {
    if (cards.empty()) {
        return 1;
    }
    return cards[0]->v4Firmware ? 4 : cards[0]->doubleBuffer ? 2 : 1;
}

void IBQorBusDriver::rereadForcedAxisCount() {
    forcedAxisCount = -1;
}

void IBQorBusDriver::reset() {
    // Each card's lock is taken in turn: an exchange running in another thread ends first, since
    // every exchange ends in bounded time; nothing is ever released from under it.
    for (auto card = cards.rbegin(); card != cards.rend(); ++card) {
        CardLock wait(**card);
    }
    errorCode = 0;
    errorCard = 0;
    answersPending = false;
    queueLowFlag = false;
    for (auto& card : cards) {
        card->reset();
    }
    if (next) {
        next->reset();
    }
    sleepMs(kResetSettleMs);
    startCardsTogether();
    // Inputs cached before the restart no longer describe the cards.
    invalidateInputs();
    if (image) {
        clearSimulIoImage(*image);
        storeShared(image->resetMarker, uint8_t{1});
    }
}

void IBQorBusDriver::startCardsTogether() {
    // Under all card locks, so no answer of another thread's exchange is drained away.
    {
        AllCardsLock hold(*this);
        discardAnswers();
        broadcast("Z");
    }
    // The locks are free during this pause, so other requests can run; they are taken again before
    // the second discard.
    sleepMs(kFaultBroadcastPauseMs);
    AllCardsLock hold(*this);
    discardAnswers();
}

int IBQorBusDriver::cardStatus(IBQorBusCard& card, bool force) {
    // Without force only a silent card that nobody holds is polled; otherwise the stored code is
    // returned at once, without waiting behind a running exchange.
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
    // Cleared so that the code found after the poll belongs to this poll alone.
    card.errorCode = 0;
    const int statusT = qorbusRequest(QorBusRequestId::Status).rule.t;
    std::optional<std::string> answer = poll(statusT);
    if (!answer && card.errorCode == kQorBusNotResponding) {
        card.errorCode = 0;
        answer = poll(card.messageBuilt ? statusT : kStatusRetryTEmpty);
    }
    char letter = 0;
    int enabled = 0;
    // "S=A E=0" sets the drives-off code; with E=1 the code stays 0.
    if (card.errorCode == 0 && answer && sscanf(answer->c_str(), "S=%c E=%d", &letter, &enabled) == 2 &&
        enabled == 0) {
        card.errorCode = kQorBusDrivesNotEnabled;
    }
    // A time-out must not hide what was known before: an older fault code is put back.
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
    // The second round catches answers that come in after the first discard.
    sleepMs(kFaultBroadcastPauseMs);
    discardAnswers();
}

bool IBQorBusDriver::reportedQueueLevel(const std::string& answer, int& level) {
    // The search starts at the second character: "AQ=1FH" gives level 31, the H ending the number.
    const size_t at = answer.find("Q=", 1);
    unsigned value = 0;
    if (at == std::string::npos || sscanf(answer.c_str() + at, "Q=%x", &value) != 1) {
        return false;
    }
    level = int(value);
    return true;
}

// Any format but "%d" is read as hexadecimal, so "10" gives 10 or 16. On failure value keeps its
// old content.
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
    // Cards that share one lock take it once each, which works because it is recursive; the
    // destructor releases it as often.
    for (auto& card : driver_.cards) {
        card->acquire();
    }
}

AllCardsLock::~AllCardsLock() {
    for (auto card = driver_.cards.rbegin(); card != driver_.cards.rend(); ++card) {
        (*card)->release();
    }
}
