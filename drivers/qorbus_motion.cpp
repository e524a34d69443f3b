// The motion stream of the QorBUS drivers: ticks into messages, messages to all cards with their
// acknowledgements, the start of a motion, the drain and the waits for the cards' queues.
#include "drivers/qorbus_driver.h"

#include "drivers/qorbus_frames.h"
#include "drivers/qorbus_message_builder.h"
#include "drivers/qorbus_request_table.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

using Id = QorBusRequestId;

constexpr int kAcknowledgeT = 2;
constexpr int kLateAcknowledgeT = 0;
constexpr int kQueuePollT = 3;
// A message sent again waits longer for its "OK"; any other answer, an "OK" with another sequence
// number included, sends it again, at most kMaxStaleRepeats times, after which it counts as
// unanswered.
constexpr QorBusRequestRule kRepeatRule{3, false, true};

// Ticks that fill the cards' queues before they are started together.
constexpr int kStartTicks = 160;
constexpr int kStartTicksDoubleBuffer = 240;
// The clocks are compared at most once per this many ticks (about a minute of motion), and not
// right after a start.
constexpr int kClockCheckTicks = 75000;
constexpr int kClockCheckAfterStart = 192;

// The queue wait sleeps 30 ms while more than 30 ms of motion (36.621 ticks) plus 5 is queued above
// the target, 1 ms when close, and not at all at the end.
constexpr double kLongSleepAbove = 41.621;
constexpr int kShortSleepAbove = 2;
constexpr int kLongSleepMs = 30;
constexpr int kShortSleepMs = 1;
constexpr int kMaxQueueMisses = 3;
constexpr int kMaxQueuePolls = 1001;

// "OK" with the message's own sequence number: the only answer that acknowledges it.
bool acknowledges(const std::string& answer, int sequence) {
    unsigned acknowledged = 0;
    return answer.compare(0, 2, "OK") == 0 && sscanf(answer.c_str() + 2, "%x", &acknowledged) == 1 &&
           acknowledged == unsigned(sequence);
}

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

int* IBQorBusDriver::answerCounts() {
    answerCounts_.resize(std::max(answerCounts_.size(), cards.size()));
    return answerCounts_.data();
}

int* IBQorBusDriver::answerValues() {
    answerValues_.resize(std::max(answerValues_.size(), cards.size()));
    return answerValues_.data();
}

void IBQorBusDriver::sizeMotionBuffers() {
    answerCounts();
    answerValues();
    restingTick_.resize(std::max(restingTick_.size(), size_t(axisCount)));
}

bool IBQorBusDriver::pushMotionTick(int valueCount, const int* values, bool flush) {
    if (errorCode != 0) {
        return false;
    }
    ++ticksSinceSyncStart;
    ++ticksSinceSyncClock;
    bool sent = flush;
    for (auto& card : cards) {
        sent = addMotionTick(*card, valueCount, values) || sent;
    }
    if (sent) {
        sendMotionMessages(flush);
    }
    return sent;
}

void IBQorBusDriver::sendMotionMessages(bool flush) {
    if (answersPending) {
        discardAnswers();
        answersPending = false;
    }
    const int ticksSent = cards.empty() ? 0 : cards[0]->ticksInMessage;
    int* counts = answerCounts();
    int* acknowledged = answerValues();
    bool all = false;
    {
        AllCardsLock hold(*this);
        for (auto& card : cards) {
            card->send(card->message, '\n');
            card->ticksInMessage = 0;
        }
        all = readAllAnswers(1, "OK", counts, acknowledged, kAcknowledgeT, nullptr);
    }
    for (unsigned i = 0; i < cards.size(); ++i) {
        if (all && acknowledged[i] != cards[i]->sequence) {
            if (!recoverWrongSequence(i, acknowledged[i])) {
                return;
            }
        } else if (!all && counts[i] == 0 && (errorCode == 0 || errorCode == kQorBusNotResponding)) {
            errorCode = 0;
            fprintf(g_log_file, "Repeat SBM card %u\n", i);
            if (!repeatMessage(i)) {
                return;
            }
            answersPending = true;
        }
    }
    synchroniseAfterSend(flush, ticksSent);
}

bool IBQorBusDriver::recoverWrongSequence(unsigned i, int acknowledged) {
    IBQorBusCard& card = *cards[i];
    fprintf(g_log_file, "Wrong seq number (%d/%d) from card %u cpu%d\n", acknowledged, card.sequence, i, 0);
    std::optional<std::string> late;
    {
        CardLock hold(card);
        late = card.receive(kLateAcknowledgeT);
    }
    answersPending = true;
    if (late && acknowledges(*late, card.sequence)) {
        return true;
    }
    errorCode = 0;
    return repeatMessage(i);
}

bool IBQorBusDriver::repeatMessage(unsigned i) {
    IBQorBusCard& card = *cards[i];
    int staleAnswers = 0;
    const std::optional<std::string> ok = card.exchange(
        card.message, kRepeatRule,
        [&staleAnswers, &card](const std::string& answer) {
            if (acknowledges(answer, card.sequence)) {
                return AnswerVerdict::Accept;
            }
            ++staleAnswers;
            return AnswerVerdict::Stale;
        },
        '\n');
    card.ticksInMessage = 0;
    if (!ok && staleAnswers > kMaxStaleRepeats) {
        // A card that answers everything but this message's "OK" (a wrong sequence number for ever)
        // would otherwise take every message twice, and never be reported.
        errorCode = kQorBusNotResponding;
        errorCard = int(i);
    }
    return !pollError(false);
}

void IBQorBusDriver::synchroniseAfterSend(bool flush, int ticksSent) {
    const int threshold = doubleBuffer ? kStartTicksDoubleBuffer : kStartTicks;
    // The queues are full enough at the send that reaches the threshold; messages of a length that
    // does not divide it pass the threshold inside a message instead of ending on it.
    const bool reachedNow = ticksSinceSyncStart >= threshold && ticksSinceSyncStart - ticksSent < threshold;
    if (reachedNow) {
        syncStart(false);
        if (flush) {
            ticksSinceSyncStart = 0;
            return;
        }
    } else if (flush) {
        if (ticksSinceSyncStart < threshold) {
            syncStart(false);
        }
        ticksSinceSyncStart = 0;
        return;
    }
    if (ticksSinceSyncClock > kClockCheckTicks && ticksSinceSyncStart > kClockCheckAfterStart) {
        syncClock();
        ticksSinceSyncClock = 0;
    }
}

void IBQorBusDriver::pushRestingTicks() {
    sizeMotionBuffers();
    pushMotionTick(int(axisCount), restingTick_.data(), false);
    pushMotionTick(int(axisCount), restingTick_.data(), false);
    pushMotionTick(int(axisCount), restingTick_.data(), true);
}

void IBQorBusDriver::flushMotion(bool drain) {
    if (answersPending) {
        discardAnswers();
        answersPending = false;
    }
    if (!drain) {
        sendMotionMessages(true);
        return;
    }
    // Zero ticks let every carried remainder out: the folds of a clock correction, the steps they
    // hold back, and the deficits of rate jumps, until the cards rest on the requested positions.
    for (;;) {
        if (pollError(false)) {
            return;
        }
        auto folding = std::find_if(cards.begin(), cards.end(), [](const auto& card) {
            return card->advanceCount > 0 || std::any_of(card->pendingSteps.begin(), card->pendingSteps.end(),
                                                         [](int p) { return p != 0; });
        });
        if (cards.size() > 1 && folding != cards.end()) {
            fprintf(g_log_file, "Waiting BuffSyncCorr c%d finish %d\n", int(folding - cards.begin()),
                    (*folding)->advanceCount);
            pushRestingTicks();
            continue;
        }
        const bool moving = std::any_of(cards.begin(), cards.end(), [](const auto& card) {
            for (int i = 0; i < card->axisCount; ++i) {
                if (card->sentRate[size_t(i)] != 0 || card->deficit[size_t(i)] != 0) {
                    return true;
                }
            }
            return false;
        });
        if (moving) {
            pushRestingTicks();
            continue;
        }
        sizeMotionBuffers();
        pushMotionTick(int(axisCount), restingTick_.data(), true);
        queueLowFlag = false;
        return;
    }
}

bool IBQorBusDriver::pollQueueLevels(int target, int& level) {
    int* counts = answerCounts();
    int* levels = answerValues();
    bool all = false;
    {
        AllCardsLock hold(*this);
        for (auto& card : cards) {
            card->send("Q", '\0');
        }
        all = readAllAnswers(1, "Q=", counts, levels, kQueuePollT, nullptr);
    }
    // A card that did not answer, or reported a level no queue can hold, counts as not yet there.
    const int unknown = target + 1 + getLatencyTicks();
    level = -1;
    for (unsigned i = 0; i < cards.size(); ++i) {
        if (counts[i] > 0 && levels[i] >= 0) {
            level = std::max(level, levels[i]);
        } else {
            level = unknown;
        }
    }
    return all;
}

bool IBQorBusDriver::waitQueueLevel(int ticks) {
    for (auto& card : cards) {
        card->advanceCount = 0;
    }
    if (answersPending) {
        discardAnswers();
        answersPending = false;
    }
    if (pollError(false)) {
        return false;
    }
    if (ticksSinceSyncStart > 0) {
        flushMotion(true);
    }
    if (pollError(false)) {
        return false;
    }
    queueLowFlag = false;
    const int latency = getLatencyTicks();
    int level = 0;
    int misses = 0;
    for (int polls = 1;; ++polls) {
        if (level > ticks + kLongSleepAbove) {
            sleepMs(kLongSleepMs);
        } else if (level > ticks + kShortSleepAbove) {
            sleepMs(kShortSleepMs);
        }
        if (pollQueueLevels(ticks, level)) {
            misses = 0;
        } else {
            discardAnswers();
            if (++misses > kMaxQueueMisses) {
                return false;
            }
        }
        if (pollError(false) && errorCode != kQorBusNotResponding) {
            return false;
        }
        if (polls >= kMaxQueuePolls) {
            return false;
        }
        if (level < 0 || level <= ticks + latency) {
            break;
        }
    }
    if (ticks + latency == 0) {
        std::this_thread::yield();
    }
    if (ticks == 0) {
        discardAnswers();
    }
    ticksSinceSyncStart = 0;
    ticksSinceSyncClock = 0;
    return true;
}

void IBQorBusDriver::setRawChannels(int count, const char* flags) {
    waitQueueLevel(0);
    for (auto& card : cards) {
        for (int i = 0; i < card->axisCount && card->firstAxis + i < count; ++i) {
            card->rawChannel[size_t(i)] = flags[card->firstAxis + i] != 0;
        }
        const bool anyRaw = std::any_of(card->rawChannel.begin(), card->rawChannel.begin() + card->axisCount,
                                        [](bool raw) { return raw; });
        askCard(*card, Id::CardMode, anyRaw ? "C2" : "C0");
    }
}

void IBQorBusDriver::resetMessageBuilders() {
    for (auto& card : cards) {
        CardLock hold(*card);
        card->resetMessageBuilder();
    }
}

void IBQorBusDriver::limitMessageTicks(int ticks) {
    for (auto& card : cards) {
        card->ticksPerMessage = std::min(card->ticksPerMessage, ticks);
    }
}

void IBQorBusDriver::confirmHomed() {
    for (auto& card : cards) {
        card->confirmHomed();
    }
}
