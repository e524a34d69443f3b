// Starting and synchronising several UDP cards: their motion queues start together on one pair of
// broadcasts, and a card whose clock runs ahead of the slowest is held back by folding ticks out of
// its messages (the message builder's advanceCount).
#include "drivers/qorbus_frames.h"
#include "drivers/qorbus_udp_driver.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <thread>

namespace {

constexpr int kStartPasses = 10;
constexpr int kStartAnswerT = 2;
constexpr int kClockAnswerT = 1;
// Clock differences below this are left alone; larger ones fold one tick more than the difference,
// at most kMaxAdvance.
constexpr int64_t kMinCorrectedDifference = 3;
constexpr int64_t kMaxAdvance = 9;

}  // namespace

void IBQorBusUDPDrv::syncStart(bool force) {
    if (errorCode != 0 || (cards.size() < 2 && !force)) {
        return;
    }
    std::this_thread::yield();
    int* counts = answerCounts();
    for (int pass = 0; pass < kStartPasses; ++pass) {
        bool all = false;
        {
            AllCardsLock hold(*this);
            broadcast("Q1 SYNC START");
            broadcast("Q2 SYNC START");
            all = readAllAnswers(2, "Q=", counts, nullptr, kStartAnswerT, nullptr);
        }
        if (all || (errorCode != 0 && errorCode != kQorBusNotResponding)) {
            return;
        }
        // Every card heard at least one of the two broadcasts: it has started.
        if (std::all_of(counts, counts + cards.size(), [](int answers) { return answers > 0; })) {
            break;
        }
    }
    discardAnswers();
    errorCode = 0;
}

void IBQorBusUDPDrv::syncClock() {
    if (cards.size() < 2 || errorCode != 0) {
        return;
    }
    int* counts = answerCounts();
    int* clocks = answerValues();
    bool all = false;
    {
        AllCardsLock hold(*this);
        broadcast("Q0 SYNC CLOCK");
        all = readAllAnswers(1, "Q=", counts, clocks, kClockAnswerT, nullptr);
    }
    if (!all || errorCode != 0) {
        discardAnswers();
        return;
    }
    // In 64 bits: clock values are whatever the cards send, and their difference must not overflow.
    const int64_t slowest = *std::min_element(clocks, clocks + cards.size());
    for (unsigned i = 0; i < cards.size(); ++i) {
        const int64_t difference = int64_t(clocks[i]) - slowest;
        if (difference >= kMinCorrectedDifference) {
            fprintf(g_log_file, "Correcting sync advance on card%u b=%d(%lld)\n", i, clocks[i],
                    static_cast<long long>(difference));
            cards[i]->advanceCount = int(std::min(difference + 1, kMaxAdvance));
        }
    }
}
