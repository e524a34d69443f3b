// Drive positions, drive registers and the serial-out channel of the QorBUS cards.
#include "drivers/qorbus_driver.h"
#include "drivers/qorbus_frames.h"
#include "drivers/qorbus_request_table.h"
#include "platform/program_log.h"

#include <cstdio>
#include <cstring>

namespace {

using Id = QorBusRequestId;

constexpr int kExtraIoAxes = 4;
// Register numbers fall into three bands, each counting axes from its own start: below 128 the
// first field, 128 .. 199 the R field, from 200 the E field. Register 130 is thus R of axis 2, and
// 203 is E of axis 3.
constexpr int kRegisterFieldE = 200;
constexpr int kRegisterFieldR = 128;
constexpr int kMaxSerialOutBits = 443;
constexpr int kPositionScale = 8;         // position counts per step
constexpr int kFollowingErrorScale = 32;  // following-error counts per reported unit

enum class RegisterField { First, E, R };

// Reads one register field from an "L" answer; false when the answer does not read (stale).
bool readRegister(const std::string& answer, RegisterField field, int& result) {
    unsigned short value = 0;
    char letter = 0;
    switch (field) {
        case RegisterField::First:
            if (sscanf(answer.c_str(), "%c=%hx", &letter, &value) != 2 || (letter != 'E' && letter != 'L')) {
                return false;
            }
            break;
        case RegisterField::E:
            // The first field is skipped whatever its letter, then everything up to the next E, so
            // an answer whose only E is the leading one does not match.
            if (sscanf(answer.c_str(), "%*c=%*x %*[^E]%c=%hx", &letter, &value) != 2) {
                return false;
            }
            break;
        case RegisterField::R: {
            int enabled = 0;
            if (sscanf(answer.c_str(), "%*[^R]R=%hx E=%*x F=%d", &value, &enabled) != 2) {
                return false;
            }
            // F=0 is a valid reading, not a stale answer: the caller gets -1 in place of the R
            // value and the request is not sent again.
            if (enabled == 0) {
                result = -1;
                return true;
            }
            break;
        }
    }
    // The 16 bits are two's complement, so FFFE reads as -2.
    result = int16_t(value);
    return true;
}

}  // namespace

// An axis that lies on none of the cards falls back to the first one, so the list must not be
// empty; readDriveRegister checks that before it calls.
IBQorBusCard& IBQorBusDriver::cardOfAxis(int k) {
    for (auto& card : cards) {
        if (k >= card->firstAxis && k < card->firstAxis + card->axisCount) {
            return *card;
        }
    }
    return *cards[0];
}

// A chained call is answered by the next driver alone, for one or two axes. Without a next driver
// the positions become 0 and the errors keep what they held.
void IBQorBusDriver::readPositions(int count, int* positions, int* errors, bool chained) {
    if (chained) {
        if (!positions || count < 1 || count > 2) {
            return;
        }
        if (next) {
            next->readPositions(count, positions, errors, false);
        } else {
            std::fill(positions, positions + count, 0);
        }
        return;
    }
    if (errorCode != 0 && errorCode != kQorBusDrivesNotEnabled) {
        return;  // positions are read only without a fault, or with the drives off
    }
    for (auto& card : cards) {
        readCardPositions(*card, count, positions, errors);
    }
}

void IBQorBusDriver::readCardPositions(IBQorBusCard& card, int count, int* positions, int* errors) {
    // The firstAxis of an extra I/O card is a number from a separate range, not an index into the
    // caller's arrays, so its results start at index 0 and cover at most four axes.
    const bool extra = card.firstAxis >= int(kExtraIoFirstNumber);
    const int first = extra ? 0 : card.firstAxis;
    const int end = std::min(count, extra ? kExtraIoAxes : card.firstAxis + card.axisCount);
    auto sign = [&](int axis) { return card.axisSign[size_t(extra ? axis : axis - card.firstAxis)]; };
    auto check = [](const std::string& answer) {
        // An error text is refused here, so that the request is repeated instead of the text being
        // parsed as positions.
        return answer.compare(0, 5, "ERROR") == 0 ? AnswerVerdict::Stale : AnswerVerdict::Accept;
    };
    const std::optional<std::string> answer = askCard(card, Id::Positions, "P", check);
    if (!answer) {
        fprintf(g_log_file, "Error Reading QorBus Card %d Position\n", card.cardNumber);
        return;
    }
    const char* p = answer->c_str();
    for (int axis = first; axis < end; ++axis) {
        unsigned value = 0;
        int used = -1;
        // sscanf does not count %n in its result and reaches it only after the closing H matched.
        // A field cut off before the H therefore returns 1 but leaves used at -1. Positions
        // already stored stay, the later ones keep their old values.
        if (sscanf(p, " %*c=%xH%n", &value, &used) != 1 || used < 0) {
            fprintf(g_log_file, "Incomplete pos: '%s'\n", answer->c_str());
            return;
        }
        // The cast restores the sign of the 32-bit count and the division truncates toward zero:
        // FFFFFFF0 is -16, which gives -2 steps, or 2 on an axis with sign -1.
        positions[axis] = int32_t(value) / (kPositionScale * sign(axis));
        p += used;
    }
    if (!errors) {
        return;
    }
    // Cleared first, so an answer that ends after the positions reports 0 errors. When count ends
    // below this card's first axis, the max calls make the range empty instead of reversed.
    std::fill(errors + std::max(first, 0), errors + std::max(end, first), 0);
    for (int axis = first; axis < end; ++axis) {
        unsigned value = 0;
        int used = -1;
        if (sscanf(p, " E%*c=%2xH%n", &value, &used) != 1 || used < 0) {
            return;
        }
        // Two hex digits are one signed byte: F0 is -16, reported as -512 for sign 1.
        errors[axis] = int(int8_t(value)) * sign(axis) * kFollowingErrorScale;
        p += used;
    }
}

int IBQorBusDriver::readDriveRegister(int reg) {
    if (errorCode != 0) {
        return 0;
    }
    // Without extraIoMode the number is passed on unreduced, because the driver that owns the
    // extra cards subtracts the base itself.
    if (reg >= int(kExtraIoFirstNumber)) {
        if (!extraIoMode) {
            return next ? next->readDriveRegister(reg) : 0;
        }
        reg -= int(kExtraIoFirstNumber);
    }
    if (cards.empty()) {
        return -1;
    }
    // The E band is tested first, since its numbers also lie above the start of the R band.
    const RegisterField field = reg >= kRegisterFieldE   ? RegisterField::E
                                : reg >= kRegisterFieldR ? RegisterField::R
                                                         : RegisterField::First;
    const int axis = field == RegisterField::E   ? reg - kRegisterFieldE
                     : field == RegisterField::R ? reg - kRegisterFieldR
                                                 : reg;
    int result = -1;
    // The check does the parsing as well: an accepted answer has already filled result when
    // askCard returns.
    auto check = [&](const std::string& answer) {
        return readRegister(answer, field, result) ? AnswerVerdict::Accept : AnswerVerdict::Stale;
    };
    return askCard(cardOfAxis(axis), Id::Register, "L", check) ? result : -1;
}

void IBQorBusDriver::serialOut(unsigned cardNumber, int bitCount, const unsigned char* bits) {
    if (!mapsBuilt()) {
        return;
    }
    const unsigned n = extraIoMode ? cardNumber - unsigned(kExtraIoFirstNumber) : cardNumber;
    if (n >= cards.size()) {
        if (next) {
            next->serialOut(n, bitCount, bits);
        }
        return;
    }
    // Together with the multiple-of-8 rule below, the longest accepted output is 440 bits, or 55
    // bytes.
    if (bitCount < 1 || bitCount > kMaxSerialOutBits) {
        return;
    }
    if (bitCount % 8 != 0) {
        fprintf(g_log_file, "Serial Out NValues (%d) must be an multiple of 8.\n", bitCount);
        return;
    }
    // Bytes from the end of the array: the first byte holds bits[bitCount - 1] as its highest bit.
    std::string text = "J";
    for (int end = bitCount; end > 0; end -= 8) {
        unsigned byte = 0;
        // Any nonzero entry counts as a one. With 8 bits, bits[7] alone gives "J80" and bits[0]
        // alone gives "J01".
        for (int b = end - 1; b >= end - 8; --b) {
            byte = byte << 1 | (bits[b] ? 1u : 0u);
        }
        text += requestText("%02x", byte);
    }
    IBQorBusCard& card = *cards[n];
    card.lastExchangeOk = askCard(card, Id::SerialOut, text).has_value();
}
