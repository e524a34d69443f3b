// Faults and readiness of the QorBUS drivers: the identity and readiness checks, the fault poll with
// its broadcasts, the fault text, and switching the drives.
#include "drivers/qorbus_driver.h"
#include "drivers/qorbus_frames.h"
#include "drivers/qorbus_request_table.h"
#include "platform/program_log.h"

#include <cstdio>
#include <cstring>

// One value shared by all drivers of the process: pollError compares its errorCode with it to tell
// a new fault from one already broadcast.
std::atomic<int> IBQorBusDriver::lastFaultSeen{0};

namespace {

using Id = QorBusRequestId;

constexpr size_t kVersionKept = 256;
constexpr int kLastPolledFault = 15;  // faults up to this one are answered without polling
constexpr int kSoftwareEmergency = 11;

// A card fault worth telling every card about: not drives-off and not a missing answer.
bool isCardFault(int code) {
    return code > 0 && code != kQorBusDrivesNotEnabled && code != kQorBusNotResponding;
}

// "S=E E=1" gives letter 'E' and number 1. A refused answer may still have overwritten the letter,
// so use the values only after Accept.
AnswerVerdict readsAsStatus(const std::string& answer, char& letter, int& number) {
    return sscanf(answer.c_str(), "S=%c E=%d", &letter, &number) == 2 ? AnswerVerdict::Accept
                                                                      : AnswerVerdict::Refuse;
}

}  // namespace

bool IBQorBusDriver::checkHardware() {
    if (!initialised) {
        return false;
    }
    discardAnswers();
    for (auto& card : cards) {
        std::optional<std::string> version = askCard(*card, Id::Identity, "V");
        if (!version) {
            return false;
        }
        version->resize(std::min(version->size(), kVersionKept));
        if (version->compare(0, strlen(kQorBusDrivePrefix), kQorBusDrivePrefix) != 0) {
            return false;
        }
    }
    return true;
}

// Outside extra I/O mode each card is asked even after one has failed, so that every answering
// card that is not enabled gets its output cache cleared. A card without a usable answer makes the
// result false but keeps its cache.
bool IBQorBusDriver::isReady() {
    if (extraIoMode) {
        return checkHardware();
    }
    bool allReady = true;
    for (auto& card : cards) {
        char letter = 0;
        int number = 0;
        auto check = [&](const std::string& answer) { return readsAsStatus(answer, letter, number); };
        if (!askCard(*card, Id::Ready, "S", check)) {
            allReady = false;
            continue;
        }
        if (letter != 'E' || number != 1) {
            card->clearOutputCache();
            allReady = false;
        }
    }
    return allReady;
}

bool IBQorBusDriver::checkCardsInitialized(int count, char* flags) {
    bool all = true;
    for (auto& card : cards) {
        const std::optional<std::string> answer = askCard(*card, Id::Initialised, "S");
        const bool done = answer && answer->find("IF=1") != std::string::npos;
        for (int axis = card->firstAxis; axis < card->firstAxis + card->axisCount && axis < count; ++axis) {
            flags[axis] = done;
        }
        all = all && done;
    }
    return all;
}

// Works in stages: tell the cards of a fault set since the last poll, return at once for codes 1
// to 15, else ask each card, tell the cards what that found, and last ask the next driver. True
// means that a fault is pending here or, in a full poll, further down the chain.
bool IBQorBusDriver::pollError(bool full) {
    const int codeAtStart = errorCode;
    auto tellCards = [this] {
        broadcast("F");
        broadcast("F");
    };
    if (cards.size() > 1 && errorCode != lastFaultSeen && isCardFault(errorCode)) {
        tellCards();
        fprintf(g_log_file, "1 Upd=%d Broadcast F: prev_code = %d emergency_code = %d\n", full ? 1 : 0,
                lastFaultSeen.load(), errorCode.load());
    }
    lastFaultSeen = errorCode.load();
    if (errorCode >= 1 && errorCode <= kLastPolledFault) {
        return true;
    }
    for (unsigned i = 0; i < cards.size(); ++i) {
        const int status = cardStatus(*cards[i], full && !extraIoMode);
        // The lowest positive status wins, except that 11 gives way to any positive one: a pending
        // 17 becomes 4 when a card reports 4, and 11 from card 0 becomes 14 when card 1 reports
        // 14.
        if (status > 0 && (errorCode == 0 || errorCode == kSoftwareEmergency || errorCode > status)) {
            errorCode = status;
            errorCard = int(i);
        }
    }
    if (errorCode == kQorBusDrivesNotEnabled) {
        for (auto& card : cards) {
            card->clearOutputCache();
        }
    }
    // Compared with the code on entry, so a fault is broadcast in the poll that finds it; storing
    // it in lastFaultSeen below keeps the next poll from repeating this.
    if (cards.size() > 1 && errorCode != codeAtStart && errorCode > 0 &&
        errorCode != kQorBusDrivesNotEnabled) {
        tellCards();
    }
    lastFaultSeen = errorCode.load();
    if (errorCode > 0) {
        return true;
    }
    errorCard = 0;
    // errorCode stays 0 for a fault of the next driver, which is why getErrorText passes the
    // question on. This driver's cards get the same "D" that enableDrives(false) sends.
    if (full && next && next->pollError(full)) {
        broadcast("D");
        broadcast("D");
        return true;
    }
    return false;
}

const char* IBQorBusDriver::getErrorText() {
    if (errorCode < 1 || errorCode >= kQorBusUndefinedError) {
        return next ? next->getErrorText() : nullptr;
    }
    if (extraIoMode) {
        return qorbusErrorText(errorCode);
    }
    int code = errorCode;
    int card = errorCard;
    for (unsigned i = 0; i < cards.size(); ++i) {
        const int status = cardStatus(*cards[i], false);
        // Same choice as in pollError, made on local copies: the result goes into the text, not
        // into errorCode or errorCard.
        if (status > 0 && (status < code || code == kSoftwareEmergency)) {
            code = status;
            card = int(i);
        }
    }
    if (cards.size() <= 1) {
        return qorbusErrorText(code);
    }
    // Each thread's own text, kept until that thread asks again: the window and the servers ask
    // on threads of their own.
    thread_local std::string text;
    text = "QorBUS card " + std::to_string(card) + " - " + qorbusErrorText(code);
    return text.c_str();
}

// lastFaultSeen is left as it is: a pollError has to see code 0 before the same fault counts as
// new there.
void IBQorBusDriver::clearError() {
    errorCode = 0;
    errorCard = 0;
    for (auto& card : cards) {
        card->clearError();
    }
    if (next) {
        next->clearError();
    }
}

void IBQorBusDriver::enableDrives(bool on) {
    for (auto& card : cards) {
        if (on) {
            // A count above 0 would make addMotionTick fold ticks into pendingSteps, so enabling
            // starts with none owed.
            card->advanceCount = 0;
            askCard(*card, Id::Enable, "E");
        } else {
            askCard(*card, Id::Disable, "D");
            card->clearOutputCache();
        }
    }
    if (next) {
        next->enableDrives(on);
    }
}

void IBQorBusDriver::setCardMode(int mode) {
    for (auto& card : cards) {
        card->advanceCount = 0;
        askCard(*card, Id::CardMode, requestText(qorbusRequest(Id::CardMode).form, mode));
    }
}

void IBQorBusDriver::setAxisInversion(int count, const char* flags) {
    for (auto& card : cards) {
        for (int i = 0; i < card->axisCount && card->firstAxis + i < count; ++i) {
            // stepByte multiplies the rate change by this sign: a change of 5 goes out as
            // kStepByteRest - 5 on an inverted axis. Axes at count or beyond keep their sign.
            card->axisSign[size_t(i)] = flags[card->firstAxis + i] ? -1 : 1;
        }
    }
}
