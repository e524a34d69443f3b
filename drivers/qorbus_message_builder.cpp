#include "drivers/qorbus_message_builder.h"

#include "drivers/qorbus_card.h"

#include <algorithm>

namespace {

constexpr int kMessageBytesLimit = 107;  // step bytes per motion message
constexpr int kMaxTicksPerMessage = 32;
constexpr int kSixAxisTicksPerMessage = 24;
constexpr int kSequences = 8;
constexpr int kPayoutPerTick = 4;  // folded steps paid out per tick

void openMessage(IBQorBusCard& card) {
    card.sequence = (card.sequence + 1) % kSequences;
    card.message.clear();
    card.message.push_back('N');
    card.message.push_back(char('0' + card.sequence));
    card.messageBuilt = true;
}

// The value of the card's axis i in this tick; 0 for a driver axis beyond the values.
int valueOf(const IBQorBusCard& card, int i, int valueCount, const int* values) {
    const int axis = card.firstAxis + i;
    return axis < valueCount ? values[axis] : 0;
}

// Folds this tick when a clock correction is pending and the last fold is paid out: its steps wait
// in pendingSteps and the card gets no record of it. True when the tick was folded.
bool foldTick(IBQorBusCard& card, int valueCount, const int* values) {
    if (card.axisCount == 0) {
        --card.advanceCount;
        return true;
    }
    for (int i = 0; i < card.axisCount; ++i) {
        if (card.pendingSteps[size_t(i)] != 0) {
            return false;
        }
    }
    --card.advanceCount;
    for (int i = 0; i < card.axisCount; ++i) {
        card.pendingSteps[size_t(i)] = valueOf(card, i, valueCount, values);
    }
    return true;
}

// v with up to 4 of the pending steps P paid out into it.
int payOut(int v, int& pending) {
    const int paid = std::clamp(pending, -kPayoutPerTick, kPayoutPerTick);
    pending -= paid;
    return v + paid;
}

// The step byte of axis i for a tick asking v steps.
unsigned char stepByte(IBQorBusCard& card, size_t i, int v) {
    int& rate = card.sentRate[i];
    int& deficit = card.deficit[i];
    const int change = std::clamp(deficit - rate + v, -kMaxRateChange, kMaxRateChange);
    rate += change;
    deficit = deficit - rate + v;
    return static_cast<unsigned char>(kStepByteRest + change * card.axisSign[i]);
}

}  // namespace

int ticksPerMessageFor(int axes) {
    if (axes == 6) {
        return kSixAxisTicksPerMessage;
    }
    if (axes <= 0) {
        return 0;
    }
    return std::min(kMessageBytesLimit / axes, kMaxTicksPerMessage);
}

unsigned char rawChannelByte(int value) {
    const unsigned char low = static_cast<unsigned char>(value & 0xFF);
    switch (low) {
        case 3:
            return 6;
        case 10:
            return 20;
        case 13:
            return 26;
        default:
            return low;
    }
}

bool addMotionTick(IBQorBusCard& card, int valueCount, const int* values) {
    if (card.ticksInMessage == 0) {
        openMessage(card);
    }
    ++card.ticksInMessage;
    const bool full = card.ticksInMessage >= card.ticksPerMessage;
    if (card.advanceCount > 0 && foldTick(card, valueCount, values)) {
        return full;
    }
    for (int i = 0; i < card.axisCount; ++i) {
        const size_t k = size_t(i);
        unsigned char byte = kStepByteRest;
        if (card.firstAxis + i >= valueCount) {
            card.sentRate[k] = 0;
        } else if (card.rawChannel[k]) {
            byte = rawChannelByte(values[card.firstAxis + i]);
            card.pendingSteps[k] = 0;
            card.sentRate[k] = 0;
        } else {
            byte = stepByte(card, k, payOut(values[card.firstAxis + i], card.pendingSteps[k]));
        }
        card.message.push_back(char(byte));
    }
    return full;
}
