/*
 * Runs request and answer exchanges with a card under its lock, and resets the state from which
 * motion messages are built. A request passes through exchange, which sends it, receives an answer
 * and lets a check decide whether to accept it, give up, send again or keep listening. The rule
 * passed with the request sets the receive wait and when to drain, while errorCode tells a silent
 * card from other failures.
 */
#include "drivers/qorbus_card.h"

#include "drivers/qorbus_frames.h"
#include "drivers/qorbus_message_builder.h"
#include "drivers/qorbus_request_table.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kTries = 3;
// Room for the longest motion message ("N", its digit and 24 ticks of 6 axes), so that building
// messages never allocates.
constexpr size_t kMessageRoom = 160;

// A process-wide factor for the waits passed through qorbusWaitMs; atomic, so it may change while
// another thread reads it.
std::atomic<int> waitScale{1};

}  // namespace

int qorbusWaitMs(int ms) {
    return ms * waitScale;
}

void setQorBusWaitScale(int factor) {
    waitScale = factor;
}

IBQorBusCard::IBQorBusCard() {
    message.reserve(kMessageRoom);
    axisSign.fill(1);
    resetMessageBuilder();
}

IBQorBusCard::~IBQorBusCard() = default;

// The depth and flag change only once the lock is held, so the lock guards them too.
void IBQorBusCard::acquire() {
    lock_->lock();
    ++lockDepth;
    lockHeld = true;
}

void IBQorBusCard::release() {
    // The flag falls with the outermost release and before the unlock; cleared later, it could
    // wipe out the mark of a thread that had just acquired the card.
    if (--lockDepth == 0) {
        lockHeld = false;
    }
    lock_->unlock();
}

// Must not be called while this card is held: release would then unlock a different lock from the
// one acquire took.
void IBQorBusCard::shareLockOf(const IBQorBusCard& first) {
    lock_ = first.lock_;
}

std::optional<std::string> IBQorBusCard::exchange(
    const std::string& request, const QorBusRequestRule& rule,
    const std::function<AnswerVerdict(const std::string&)>& check, char terminator) {
    // Held over all tries and drains, so another holder's request cannot slip in between a request
    // and its answer.
    CardLock hold(*this);
    std::optional<std::string> accepted;
    int tries = 0;
    int staleRepeats = 0;
    bool sendNow = true;
    for (;;) {
        if (sendNow) {
            ++tries;
            send(request, terminator);
        }
        // Set back before receiving, so that silence after a late answer leads to a new send.
        sendNow = true;
        std::optional<std::string> answer = receive(rule.t);
        if (!answer) {
            const bool tryAgain =
                errorCode == kQorBusNotResponding || (rule.retryOnCodeZero && errorCode == 0);
            // Three silent receives end the exchange; after the first and second the request is
            // sent again.
            if (tryAgain && tries < kTries) {
                if (rule.drainBeforeRetry) {
                    drain();
                }
                continue;
            }
            break;
        }
        const AnswerVerdict verdict = check ? check(*answer) : AnswerVerdict::Accept;
        if (verdict == AnswerVerdict::Accept) {
            accepted = std::move(answer);
            break;
        }
        if (verdict == AnswerVerdict::Refuse) {
            break;
        }
        // Stale and late answers share this limit. Without it, a card that keeps giving wrong
        // answers would hold the loop forever, as they use up no tries.
        if (++staleRepeats > kMaxStaleRepeats) {
            errorCode = kQorBusNotResponding;  // never the answer it asked for
            break;
        }
        if (verdict == AnswerVerdict::Late) {
            sendNow = false;  // this request's own answer may still come
        } else {
            --tries;  // a stale answer costs no try
        }
    }
    // Stale repeats leave tries at 1, so this follows only a retry after a missing answer, when a
    // delayed reply to an earlier send may still arrive.
    if (tries > 1 && rule.drainAfterRetry) {
        drain();
    }
    return accepted;
}

std::optional<std::string> IBQorBusCard::exchangeExpecting(const std::string& request,
                                                           const QorBusRequestRule& rule,
                                                           const char* prefix) {
    if (!prefix) {
        return exchange(request, rule, std::function<AnswerVerdict(const std::string&)>());
    }
    const size_t length = strlen(prefix);
    return exchange(request, rule, [prefix, length](const std::string& answer) {
        // A shorter answer does not match: with prefix "ZI", "ZI1" is accepted and "Z" is stale,
        // which sends the request again.
        return answer.compare(0, length, prefix) == 0 ? AnswerVerdict::Accept : AnswerVerdict::Stale;
    });
}

bool IBQorBusCard::confirmHomed() {
    return askCard(*this, QorBusRequestId::ConfirmHomed, "ZI").has_value();
}

void IBQorBusCard::resetMessageBuilder() {
    message.clear();
    ticksInMessage = 0;
    sequence = 0;
    advanceCount = 0;
    errorCode = 0;
    // Worked out from axisCount as it stands at this call.
    ticksPerMessage = ticksPerMessageFor(axisCount);
    sentRate.fill(0);
    deficit.fill(0);
    pendingSteps.fill(0);
    rawChannel.fill(false);
    messageBuilt = false;
    clearOutputCache();
}

void IBQorBusCard::clearOutputCache() {
    // Atomics cannot be copied, so they are stored one by one; a concurrent reader may see the
    // cache partly cleared.
    for (std::atomic<bool>& output : outputCache) {
        output = false;
    }
}

void IBQorBusCard::keepLine(const char* text, size_t length) {
    // Replaces the previous line and cuts a longer one to kMaxAnswerLine; text needs no
    // terminating zero.
    line.assign(text, std::min(length, kMaxAnswerLine));
}
