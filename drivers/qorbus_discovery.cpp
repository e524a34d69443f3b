// Card discovery: every card is identified in configuration order and numbered after the cards
// before it; once all are known the maps from numbers to cards are built. A card without axes
// (unless only extra I/O is wanted) or without inputs ends discovery: the driver then has no maps
// and stays not initialised.
#include "drivers/qorbus_driver.h"
#include "drivers/qorbus_request_table.h"
#include "drivers/qorbus_udp_driver.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// discoverCards sets this only after a UDP driver has its maps; a discovery that returns early
// leaves it as it was.
IBQorBusUDPDrv* g_qorbus_udp_driver = nullptr;

namespace {

struct CountLimit {
    int IBQorBusCard::*count;
    int limit;
};
// The limits for axes and outputs equal the sizes of the card's per-axis and per-output arrays, so
// a local number below the count fits them. A card that reports 14 hex (20) inputs is served as
// 16.
constexpr CountLimit kCountLimits[] = {
    {&IBQorBusCard::axisCount, 12},    {&IBQorBusCard::inputCount, 16},    {&IBQorBusCard::outputCount, 16},
    {&IBQorBusCard::analogInCount, 4}, {&IBQorBusCard::analogOutCount, 4}, {&IBQorBusCard::variableCount, 16},
};

// The hexadecimal number after key anywhere in text; 0 when there is none.
unsigned numberAfter(const std::string& text, const char* key) {
    // The first occurrence of key counts: with key "AO=", a text holding "AO=0A" gives 10. A
    // missing key and a reported zero look the same to the caller.
    const size_t at = text.find(key);
    unsigned value = 0;
    if (at == std::string::npos || sscanf(text.c_str() + at + strlen(key), "%x", &value) != 1) {
        return 0;
    }
    return value;
}

// Takes the counts and feature flags from one "G" answer. "MT=03 DI=10 DO=0C AI=02" means 3 axes,
// 16 inputs, 12 outputs and 2 analog inputs. A card that did not answer arrives here as an empty
// text, which gives zero counts and false flags, and discovery then ends at that card.
void readIdentity(IBQorBusCard& card, const std::string& answer) {
    unsigned counts[4] = {};
    // Literal letters in a scan format must match in case, hence one form for each spelling.
    const char* const forms[] = {"Mt=%2x DI=%2x DO=%2x AI=%2x", "MT=%2x DI=%2x DO=%2x AI=%2x"};
    for (const char* form : forms) {
        if (sscanf(answer.c_str(), form, &counts[0], &counts[1], &counts[2], &counts[3]) == 4) {
            break;
        }
        // A form that fails midway has already stored its first numbers. Clearing them makes the
        // four counts all or nothing: "Mt=03 DI=10" alone would otherwise leave 3 axes and 16
        // inputs.
        std::fill(std::begin(counts), std::end(counts), 0u);
    }
    const unsigned analogOut = numberAfter(answer, "AO=");
    const unsigned variables = numberAfter(answer, "Va=");
    // Whatever a card reports, its counts end at the limits, so they always fit the int fields.
    auto capped = [](unsigned value) { return int(std::min(value, 0xFFu)); };
    card.axisCount = capped(counts[0]);
    card.inputCount = capped(counts[1]);
    card.outputCount = capped(counts[2]);
    card.analogInCount = capped(counts[3]);
    card.analogOutCount = capped(analogOut);
    card.variableCount = capped(variables);
    card.doubleBuffer = answer.find("DB=1") != std::string::npos;
    card.hasAbs = answer.find("ABS=1") != std::string::npos;
}

// Enters card for the numbers first to first + count - 1, so first 16 with count 8 fills entries
// 16 to 23. A range that runs past the map is cut at its end, and a count of 0 writes nothing.
void fillMap(std::vector<IBQorBusCard*>& map, IBQorBusCard* card, int first, int count) {
    for (int n = first; n < first + count && n >= 0 && size_t(n) < map.size(); ++n) {
        map[size_t(n)] = card;
    }
}

}  // namespace

void identifyCard(IBQorBusCard& card) {
    {
        CardLock hold(card);
        const std::optional<std::string> identity = askCard(card, QorBusRequestId::Identify, "G");
        readIdentity(card, identity.value_or(""));
        const std::optional<std::string> version = askCard(card, QorBusRequestId::Version, "V");
        // No answer to "V" does not fail the identification; the card is just treated as not
        // having V4 firmware.
        card.v4Firmware = version && version->find("V4.") != std::string::npos;
    }
    // The cut has to come before discoverCards adds the counts to its totals, or the next card's
    // first numbers would leave a gap.
    for (const CountLimit& limit : kCountLimits) {
        card.*limit.count = std::min(card.*limit.count, limit.limit);
    }
    // This also clears a fault code left by an unanswered request, so discoverCards judges the
    // card by its counts alone.
    card.resetMessageBuilder();
}

void IBQorBusDriver::discoverCards(bool udp) {
    const bool dump = getenv("QORBUS_DUMP_IO") != nullptr;
    int withDoubleBuffer = 0;
    int withoutDoubleBuffer = 0;
    for (unsigned i = 0; i < cards.size(); ++i) {
        IBQorBusCard& card = *cards[i];
        if (dump) {
            fprintf(g_log_file, "%s %u start: AXIS%u In%u Out%u AnIn%u AnOut%u Var%u\n",
                    udp ? "UDP Card" : "Serial card", i, axisCount, inputCount, outputCount, analogInCount,
                    analogOutCount, variableCount);
        }
        // The running totals are the card's first numbers. If card 0 has 4 axes and 16 inputs,
        // card 1 starts at axis 4 and input 16; on the extra I/O bus card 0 itself starts at input
        // 300.
        card.cardNumber = int(i);
        card.firstAxis = int(axisCount);
        card.firstInput = int(inputCount);
        card.firstOutput = int(outputCount);
        card.firstAnalogIn = int(analogInCount);
        card.firstAnalogOut = int(analogOutCount);
        card.firstVariable = int(variableCount);
        identifyCard(card);
        axisCount += unsigned(card.axisCount);
        inputCount += unsigned(card.inputCount);
        outputCount += unsigned(card.outputCount);
        analogInCount += unsigned(card.analogInCount);
        analogOutCount += unsigned(card.analogOutCount);
        variableCount += unsigned(card.variableCount);
        // The totals already include this card here, but the maps stay empty, and that is what the
        // target lookups go by.
        if ((card.axisCount == 0 && !extraIoMode) || card.inputCount == 0) {
            return;
        }
        (card.doubleBuffer ? withDoubleBuffer : withoutDoubleBuffer) += 1;
    }
    // Over UDP one card with a double buffer is enough to set the mode, and a mixture is dealt
    // with below; on the serial line card 0 alone decides.
    doubleBuffer = udp ? withDoubleBuffer > 0 : !cards.empty() && cards[0]->doubleBuffer;
    if (dump) {
        const char* indent = udp ? "    " : "   ";
        fprintf(g_log_file, "%s start addrs:\n", udp ? "UDP" : "Serial");
        fprintf(g_log_file, "%sBit vars mapped as input at: %u\n", indent, inputCount);
        fprintf(g_log_file, "%sBit vars mapped as output at: %u\n", indent, outputCount);
        fprintf(g_log_file, "%sAnalog inputs mapped as digital inputs at: %u\n", indent,
                inputCount + variableCount);
        if (udp && doubleBuffer) {
            fputs("Using double buffer mode !\n", g_log_file);
        }
    }
    if (udp && withDoubleBuffer > 0 && withoutDoubleBuffer > 0) {
        fputs("ERROR: Double buffer firmware not present in all cards!\n", g_log_file);
        fputs("ERROR: Cannot continue !\n", g_log_file);
        // getNumAxes then reports no axes unless a count is forced, while the I/O maps are still
        // built.
        axisCount = 0;
    }
    inputMap.assign(inputCount, nullptr);
    // Atomics can be neither copied nor moved, so the vector is built at its final size and moved
    // in whole.
    inputCache = std::vector<std::atomic<uint8_t>>(inputCount + 1);
    outputMap.assign(outputCount, nullptr);
    analogInMap.assign(analogInCount, nullptr);
    analogOutMap.assign(analogOutCount, nullptr);
    variableMap.assign(variableCount, nullptr);
    if (extraIoMode) {
        // Numbers below 300 that reach this driver fall outside card 0's own range and are answered
        // as nothing there, never handed on.
        for (auto* map : {&inputMap, &outputMap, &analogInMap, &analogOutMap}) {
            // Input 5 thus resolves to card 0 with local number -295. The variable map needs no
            // such filling, because variables are numbered from 0 on this bus too.
            std::fill_n(map->begin(), std::min<size_t>(kExtraIoFirstNumber, map->size()), cards[0].get());
        }
    }
    for (auto& owned : cards) {
        IBQorBusCard* card = owned.get();
        fillMap(inputMap, card, card->firstInput, card->inputCount);
        fillMap(outputMap, card, card->firstOutput, card->outputCount);
        fillMap(analogInMap, card, card->firstAnalogIn, card->analogInCount);
        fillMap(analogOutMap, card, card->firstAnalogOut, card->analogOutCount);
        fillMap(variableMap, card, card->firstVariable, card->variableCount);
    }
    sizeMotionBuffers();
    initialised = true;
    if (udp) {
        g_qorbus_udp_driver = static_cast<IBQorBusUDPDrv*>(this);
    }
}

// Digital inputs come first, then bit variables, then analog inputs read as digital ones. With 32
// inputs, 16 variables and 4 analog inputs, number 40 is variable 8, number 49 is analog input 1,
// and 52 is nothing.
IBQorBusDriver::Target IBQorBusDriver::inputTarget(unsigned n) const {
    using Kind = Target::Kind;
    if (inputMap.empty()) {  // discovery did not finish
        return {};
    }
    if (n < inputCount) {
        IBQorBusCard* card = inputMap[n];
        return {Kind::Input, card, int(n) - card->firstInput};
    }
    if (n < inputCount + variableCount) {
        IBQorBusCard* card = variableMap[n - inputCount];
        return {Kind::Variable, card, int(n - inputCount) - card->firstVariable};
    }
    // On the extra I/O bus the analog total and map include the 300 unused numbers, but j counts
    // from 0. With a total of 304, j runs from 0 to 3 and reads map entries 300 to 303.
    const unsigned base = extraIoMode ? kExtraIoFirstNumber : 0;
    const unsigned j = n - inputCount - variableCount;
    if (n >= inputCount + variableCount && j < analogInCount - base) {
        IBQorBusCard* card = analogInMap[base + j];
        return {Kind::AnalogIn, card, int(base + j) - card->firstAnalogIn};
    }
    return {};
}

// Bit variables follow the outputs: with 16 outputs, number 18 is variable 2. The map sizes are
// checked as well as the totals, because the totals can be above zero while the maps are still
// empty.
IBQorBusDriver::Target IBQorBusDriver::outputTarget(unsigned n) const {
    using Kind = Target::Kind;
    if (n < outputCount && n < outputMap.size()) {
        IBQorBusCard* card = outputMap[n];
        return {Kind::Output, card, int(n) - card->firstOutput};
    }
    if (n >= outputCount && n - outputCount < variableMap.size()) {
        IBQorBusCard* card = variableMap[n - outputCount];
        return {Kind::Variable, card, int(n - outputCount) - card->firstVariable};
    }
    return {};
}
