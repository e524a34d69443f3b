// Digital and analog I/O of the QorBUS drivers. Numbers map to cards through the maps that discovery
// built (inputTarget, outputTarget); numbers beyond the driver's own go to the next driver. A driver
// whose discovery did not finish has no maps: it answers false or 0 and hands nothing on.
#include "drivers/qorbus_driver.h"
#include "drivers/qorbus_frames.h"
#include "drivers/qorbus_request_table.h"

#include <cstdio>
#include <cstring>

namespace {

using Id = QorBusRequestId;
using Kind = IBQorBusDriver::Target::Kind;

// Used as the first analog number of the motor currents, two per card from 60 on; likewise the
// following errors start at 80, one per axis.
constexpr unsigned kMotorCurrentChannels = 60;
constexpr unsigned kFollowingErrorChannels = 80;
constexpr int kCardAnalogChannels = 4;

// The number after "<prefix>" at the start of an answer, read with "%x".
std::function<AnswerVerdict(const std::string&)> hexAfter(const char* prefix, unsigned& value) {
    // The lambda writes through a reference, so the caller's variable must outlive the request.
    // With prefix "X=" the answer "X=1f" stores 31.
    return [prefix, &value](const std::string& answer) {
        const size_t length = strlen(prefix);
        return answer.compare(0, length, prefix) == 0 && sscanf(answer.c_str() + length, "%x", &value) == 1
                   ? AnswerVerdict::Accept
                   : AnswerVerdict::Stale;
    };
}

// All bit variables of a card ("X"); false when the card did not answer.
bool readVariables(IBQorBusCard& card) {
    unsigned bits = 0;
    // Held across the exchange and the store, so that a variable write on another thread cannot
    // fall between them and be overwritten by older bits. Without an answer the last known bits
    // stay.
    CardLock hold(card);
    const bool answered = askCard(card, Id::Variables, "X", hexAfter("X=", bits)).has_value();
    card.lastExchangeOk = answered;
    if (answered) {
        card.variableBits = bits;
    }
    return answered;
}

bool variableBit(const IBQorBusCard& card, int v) {
    // The range is tested before the shift. With bits 0x5, variable 2 is on (5 >> 2 is 1) and
    // variable 1 is off.
    return v >= 0 && v < card.variableCount && (card.variableBits >> v & 1u);
}

// One analog channel of a card: "A%d" (or "#A%d" for motor currents without V4 firmware).
int readCardAnalog(IBQorBusCard& card, Id id, int channel) {
    const QorBusRequestRow& row = qorbusRequest(id);
    unsigned value = 0;
    const bool answered =
        askCard(card, id, requestText(row.form, channel), hexAfter(row.answer, value)).has_value();
    card.lastExchangeOk = answered;
    // A failed request also reads as 0; the card's lastExchangeOk is what tells it from a measured
    // 0.
    return answered ? int(value) : 0;
}

// Output k of a card ("O%x=%d"): the cache holds the state of the last switch the card was sent.
void switchCardOutput(IBQorBusCard& card, int k, bool on) {
    CardLock hold(card);
    // Set before the request and kept even when no answer comes, since readOutput reports this
    // cache and does not ask the card.
    card.outputCache[size_t(k)] = on;
    card.lastExchangeOk =
        askCard(card, Id::Output, requestText("O%x=%d", unsigned(k % kMaxCardOutputs), on ? 1 : 0))
            .has_value();
}

}  // namespace

// Virtual inputs are answered first, then the number's target decides: a card input, a card
// variable, an analog input compared with a threshold, or the next driver. A failed exchange still
// returns a value, so callers who need to know look at lastExchangeOk, which is copied from
// whoever was asked.
bool IBQorBusDriver::readInput(unsigned n, int* queueLevel) {
    if (std::optional<bool> virtualValue = readVirtualInput(n)) {
        return *virtualValue;
    }
    if (queueLevel) {
        *queueLevel = 0;
    }
    if (!mapsBuilt()) {
        return false;
    }
    const Target target = inputTarget(n);
    bool on = false;
    switch (target.kind) {
        case Kind::Input:
            // With a valid cache no request goes out: the queue level stays 0 and lastExchangeOk
            // is the one left by the card's latest exchange.
            if (inputCacheValid) {
                on = inputCache[n] != 0;
            } else if (target.local >= 0 && target.local < target.card->inputCount) {
                int value = 0;
                // The answer names its input: another input's is the late answer to an earlier
                // request, never this one's.
                auto check = [&value, asked = unsigned(target.local)](const std::string& answer) {
                    unsigned named = 0;
                    if (sscanf(answer.c_str(), "I%x=%d", &named, &value) != 2) {
                        return AnswerVerdict::Refuse;
                    }
                    return named == asked ? AnswerVerdict::Accept : AnswerVerdict::Late;
                };
                // Local input 10 is asked as "Ia". The answer "Ia=1 Q=1f" makes it on, with queue
                // level 31; "I9=1" would be judged Late.
                const auto answer =
                    askCard(*target.card, Id::Input, requestText("I%x", unsigned(target.local)), check);
                target.card->lastExchangeOk = answer.has_value();
                on = answer && value == 1;
                unsigned level = 0;
                const size_t at = answer ? answer->find("Q=") : std::string::npos;
                if (queueLevel && at != std::string::npos &&
                    sscanf(answer->c_str() + at, "Q=%x", &level) == 1) {
                    *queueLevel = int(level);
                }
            }
            lastExchangeOk = target.card->lastExchangeOk.load();
            break;
        case Kind::Variable:
            readVariables(*target.card);
            // When the read failed this is the last known state, not false.
            on = variableBit(*target.card, target.local);
            lastExchangeOk = target.card->lastExchangeOk.load();
            break;
        case Kind::AnalogIn:
            // Goes through the driver-wide analog number, so this read also refreshes the analog
            // value in the shared image.
            on = readAnalogInput(unsigned(target.card->firstAnalogIn + target.local)) >= analogThreshold;
            lastExchangeOk = target.card->lastExchangeOk.load();
            break;
        default:
            if (!next) {
                return false;
            }
            // The number is passed on unchanged, not reduced by this driver's own inputs.
            on = next->readInput(n, queueLevel);
            lastExchangeOk = next->lastExchangeOk.load();
    }
    if (image && n < kSimulDigitalInputs) {
        storeShared(image->digitalInputs[n], uint8_t(on));
    }
    return on;
}

// Plain outputs come from the cache of what was last switched; variables are read from the card
// unless cached is set. With a fault pending every output reads as off.
bool IBQorBusDriver::readOutput(unsigned n, bool cached) {
    if (errorCode != 0 || !mapsBuilt()) {
        return false;
    }
    const Target target = outputTarget(n);
    switch (target.kind) {
        case Kind::Output:
            return target.local >= 0 && target.card->outputCache[size_t(target.local)];
        case Kind::Variable:
            if (!cached) {
                readVariables(*target.card);
            }
            return variableBit(*target.card, target.local);
        default:
            return next ? next->readOutput(n, cached) : false;
    }
}

// Switching off gets past the first check during a fault, but plain outputs return further down,
// so it then reaches only variables and the next driver's numbers. The shared image takes the
// wanted state before the target is looked up.
void IBQorBusDriver::writeOutput(unsigned n, bool on) {
    const bool faulty = errorCode != 0;
    if ((faulty && on) || !mapsBuilt()) {
        return;  // with a fault pending nothing is switched on
    }
    if (image && n < kSimulDigitalOutputs) {
        storeShared(image->digitalOutputs[n], uint8_t(on));
    }
    const Target target = outputTarget(n);
    IBQorBusCard* card = target.card;
    switch (target.kind) {
        case Kind::Output:
            if (faulty || target.local < 0 || target.local >= card->outputCount) {
                return;
            }
            switchCardOutput(*card, target.local, on);
            lastExchangeOk = card->lastExchangeOk.load();
            return;
        case Kind::Variable: {
            if (target.local < 0 || target.local >= card->variableCount) {
                return;
            }
            // Keeps the request and the update of variableBits together; a readVariables in
            // between would leave the bits out of step with the masks.
            CardLock hold(*card);
            const unsigned bit = 1u << target.local;
            // The masks touch just one bit. Variable 3 on sends "XWffff0008", and off sends
            // "XWfff70000".
            const unsigned andMask = on ? 0xFFFFu : ~bit & 0xFFFFu;
            const unsigned orMask = on ? bit : 0u;
            const bool answered =
                askCard(*card, Id::WriteVariables, requestText("XW%04x%04x", andMask, orMask)).has_value();
            // The same masks are applied to the local copy, with or without an answer, so a cached
            // readOutput shows the requested state.
            card->variableBits = (card->variableBits & andMask) | orMask;
            card->lastExchangeOk = answered;
            lastExchangeOk = answered;
            return;
        }
        default:
            if (next) {
                next->writeOutput(n, on);
                lastExchangeOk = next->lastExchangeOk.load();
            }
    }
}

// Splits the numbers into ranges: the cards' own inputs below analogInCount, motor currents from
// 60, following errors from 80, and the rest for the next driver. The own inputs are tested first,
// so they would take precedence if they reached 60.
int IBQorBusDriver::readAnalogInput(unsigned n) {
    if (!mapsBuilt()) {
        return 0;
    }
    auto handOn = [this, n] {
        if (!next) {
            return 0;
        }
        const int value = next->readAnalogInput(n);
        lastExchangeOk = next->lastExchangeOk.load();
        return value;
    };
    if (n < analogInCount) {
        IBQorBusCard& card = *analogInMap[n];
        const int k = int(n) - card.firstAnalogIn;
        // The card is asked for the channel modulo 4, so its input 5 is read as channel 1; a
        // number outside the card's range falls back to channel 0.
        const int value =
            readCardAnalog(card, Id::Analog, k >= 0 && k < card.analogInCount ? k % kCardAnalogChannels : 0);
        lastExchangeOk = card.lastExchangeOk.load();
        if (image && n < kSimulAnalogChannels) {
            storeShared(image->analogInputs[n], int32_t(value));
        }
        return value;
    }
    if (n < kMotorCurrentChannels) {
        return handOn();
    }
    if (n < kFollowingErrorChannels) {
        // With 4 axes the numbers 60 to 67 belong to this driver and 68 to 79 are handed on.
        if (n >= kMotorCurrentChannels + 2 * axisCount) {
            return handOn();
        }
        // Number 63 is offset 3: motor 1 of card 1.
        const unsigned motor = (n - kMotorCurrentChannels) % 2;
        const unsigned cardIndex = (n - kMotorCurrentChannels) / 2;
        if (cardIndex >= cards.size() || int(motor) >= cards[cardIndex]->analogInCount) {
            return 0;
        }
        IBQorBusCard& card = *cards[cardIndex];
        // Motor 1 is channel 1 of the plain analog request with V4 firmware, but channel 3 of the
        // motor current request without it.
        return card.v4Firmware ? readCardAnalog(card, Id::Analog, int(motor))
                               : readCardAnalog(card, Id::MotorCurrent, int(motor) + 2);
    }
    if (n < kFollowingErrorChannels + axisCount) {
        const int axis = int(n - kFollowingErrorChannels);
        // Sized for all axes of the driver, because the result is picked by driver axis: number 82
        // is axis 2. Both start at zero.
        std::vector<int> positions(axisCount), errors(axisCount);
        readCardPositions(cardOfAxis(axis), int(axisCount), positions.data(), errors.data());
        return errors[size_t(axis)];
    }
    return handOn();
}

void IBQorBusDriver::writeAnalogOutput(unsigned n, int value) {
    // The image takes the value first, so it also shows outputs that are handed to the next
    // driver.
    if (image && n < kSimulAnalogChannels) {
        storeShared(image->analogOutputs[n], int32_t(value));
    }
    if (!mapsBuilt()) {
        return;
    }
    if (n >= analogOutCount) {
        if (next) {
            next->writeAnalogOutput(n, value);
            lastExchangeOk = next->lastExchangeOk.load();
        }
        return;
    }
    IBQorBusCard& card = *analogOutMap[n];
    const int k = int(n) - card.firstAnalogOut;
    if (k < 0 || k >= card.analogOutCount) {
        return;
    }
    // Channel 1 with value 255 goes out as "Y1=00ff".
    card.lastExchangeOk = askCard(card, Id::AnalogOut,
                                  requestText("Y%x=%04x", unsigned(k % kCardAnalogChannels), unsigned(value)))
                              .has_value();
    lastExchangeOk = card.lastExchangeOk.load();
}

// All or nothing: the cache becomes valid after the last card has answered, and one missing answer
// invalidates it and ends the round, so readInput goes back to asking the cards one input at a
// time.
void IBQorBusDriver::refreshInputsCardByCard() {
    if (!mapsBuilt()) {
        return;
    }
    lastExchangeOk = true;
    for (auto& card : cards) {
        unsigned bits = 0;
        auto check = [&bits](const std::string& answer) {
            return sscanf(answer.c_str(), "I*=%x", &bits) == 1 ? AnswerVerdict::Accept
                                                               : AnswerVerdict::Refuse;
        };
        if (!askCard(*card, Id::AllInputs, "I*", check)) {
            // A missed refresh is not to stay as a pending fault, which would make readOutput
            // report off and writeOutput refuse to switch on. Other codes are kept.
            if (errorCode == kQorBusNotResponding) {
                errorCode = 0;
            }
            lastExchangeOk = false;
            invalidateInputs();
            return;
        }
        for (int j = 0; j < card->inputCount; ++j) {
            // Bit j is the card's input j: "I*=5" sets its inputs 0 and 2 and clears the rest.
            inputCache[size_t(card->firstInput + j)] = (bits >> j) & 1u;
        }
        card->lastExchangeOk = true;
    }
    if (image) {
        for (unsigned n = 0; n < kSimulDigitalInputs && n < inputCount; ++n) {
            storeShared(image->digitalInputs[n], inputCache[n].load());
        }
    }
    // Set last, because readInput trusts the cache as soon as this is true.
    inputCacheValid = true;
}

// Fetches the same bits with one request for all cards instead of one each, and fills the cache
// only when the answers were collected.
void IBQorBusDriver::refreshInputsByBroadcast() {
    if (!mapsBuilt()) {
        return;
    }
    std::vector<int> counts(cards.size()), values(cards.size());
    bool collected = false;
    {
        // Held from the broadcast until the answers are in, so that no other thread's exchange
        // gets between them; the cache is filled after it is released.
        AllCardsLock hold(*this);
        broadcast("I*");
        collected = readAllAnswers(1, "I*=", counts.data(), values.data(), kCollectInputsT, nullptr);
    }
    lastExchangeOk = collected;
    if (!collected) {
        if (errorCode == kQorBusNotResponding) {
            errorCode = 0;
        }
        invalidateInputs();
        return;
    }
    size_t n = 0;
    // n runs on from card to card, so this relies on inputs being numbered in card order: after a
    // first card with 16 inputs, bit 0 of the second is input 16.
    for (size_t i = 0; i < cards.size(); ++i) {
        for (int j = 0; j < cards[i]->inputCount && n < inputCache.size(); ++j) {
            inputCache[n++] = (unsigned(values[i]) >> j) & 1u;
        }
    }
    if (image) {
        for (size_t k = 0; k < kSimulDigitalInputs && k < n; ++k) {
            storeShared(image->digitalInputs[k], inputCache[k].load());
        }
    }
    inputCacheValid = true;
}
