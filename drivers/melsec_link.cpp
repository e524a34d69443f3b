#include "drivers/melsec_link.h"

#include "platform/clock.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;
constexpr char kEnq = 0x05;
constexpr char kAck = 0x06;
constexpr char kNak = 0x15;

constexpr int kByteTimeoutMs = 500;
constexpr size_t kReplyBufferSize = 80;
constexpr int kSendings = 3;
// The fewest bytes any reply has: its first byte, station and PC number.
constexpr size_t kReplyHeaderLength = 5;
constexpr size_t kStationAndPcLength = 4;
constexpr size_t kTrailerLength = 3;  // ETX and the two sum digits of a data reply
// Whole replies of other stations that one sending's wait skips.
constexpr int kMaxForeignReplies = 8;

// What a request expects back: the reply's length and first byte, and the data field that follows
// the header with the parser that turns it into a value (none for a bare acknowledgement).
struct ReplyForm {
    int length;
    char first;
    size_t dataLength;
    bool (*parseData)(const std::string& field, int* value);
};

bool parseHex(const std::string& field, int* value) {
    int parsed = 0;
    for (char c : field) {
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                           : -1;
        if (digit < 0) {
            return false;
        }
        parsed = parsed * 16 + digit;
    }
    *value = parsed;
    return true;
}

bool parseBit(const std::string& field, int* value) {
    if (field != "0" && field != "1") {
        return false;
    }
    *value = field[0] - '0';
    return true;
}

constexpr ReplyForm kPcTypeReply{10, kStx, 2, parseHex};
constexpr ReplyForm kBitReply{9, kStx, 1, parseBit};
constexpr ReplyForm kWordReply{12, kStx, 4, parseHex};
constexpr ReplyForm kAckReply{5, kAck, 0, nullptr};

__attribute__((format(printf, 1, 2))) std::string formatText(const char* format, ...) {
    char text[128];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

std::string sumCheck(const char* text) {
    unsigned sum = 0;
    for (const char* c = text; *c; ++c) {
        sum += static_cast<unsigned char>(*c);
    }
    return formatText("%02X", sum % 256);
}

int64_t millisecondsNow() {
    return platform::monotonicNanoseconds() / platform::kNanosPerMilli;
}

// Bytes left on the line by an earlier reply (the error code after a NAK, or the tail of a reply
// longer than expected) would otherwise be read as the start of this request's reply.
void discardStaleInput(platform::SerialPort& port) {
    char stale[64];
    while (port.read(stale, sizeof stale, 0) > 0) {
    }
}

// A NAK reply ends early; a data reply is whole once its ETX is followed by the two sum digits.
bool replyComplete(const std::string& reply, size_t replyLength) {
    const size_t n = reply.size();
    if (n >= replyLength || n >= kReplyBufferSize) {
        return true;
    }
    return n >= kReplyHeaderLength && (reply[0] == kNak || reply[n - kTrailerLength] == kEtx);
}

// One reply as the line brings it: its first byte within firstByteWaitMs, every further byte within
// the byte wait. None when the line fell silent first.
std::optional<std::string> readReply(platform::SerialPort& port, size_t replyLength, int firstByteWaitMs) {
    std::string reply;
    while (!replyComplete(reply, replyLength)) {
        char byte;
        if (port.read(&byte, 1, reply.empty() ? firstByteWaitMs : kByteTimeoutMs) != 1) {
            return std::nullopt;
        }
        reply += byte;
    }
    return reply;
}

// A data reply's sum check covers its station number through ETX.
bool sumMatches(const std::string& reply) {
    if (reply.size() < kReplyHeaderLength + kTrailerLength) {
        return false;
    }
    const size_t etx = reply.size() - kTrailerLength;
    return reply[etx] == kEtx && reply.compare(etx + 1, 2, sumCheck(reply.substr(1, etx).c_str())) == 0;
}

bool namesStation(const std::string& reply, const char* text) {
    return reply.compare(1, kStationAndPcLength, text, kStationAndPcLength) == 0;
}

// A whole, undamaged reply of another station or PC: none of this request's business.
bool isForeign(const std::string& reply, const char* text) {
    if (reply.size() < kReplyHeaderLength || namesStation(reply, text)) {
        return false;
    }
    return reply[0] == kAck || reply[0] == kNak || (reply[0] == kStx && sumMatches(reply));
}

// A reply of another kind or station, a damaged one, or one too short or malformed to hold its
// value, is no answer.
bool acceptReply(const std::string& reply, const ReplyForm& form, const std::string& text, int* value) {
    if (reply.size() < kReplyHeaderLength + form.dataLength || reply[0] != form.first ||
        !namesStation(reply, text.c_str())) {
        return false;
    }
    if (form.first == kStx &&
        (reply.size() != kReplyHeaderLength + form.dataLength + kTrailerLength || !sumMatches(reply))) {
        return false;
    }
    return !form.parseData || form.parseData(reply.substr(kReplyHeaderLength, form.dataLength), value);
}

// A PLC slower than the byte wait answers the sendings that seemed lost after all, late. Their
// replies would answer the next requests; they come within as long again as this request took, give
// or take how the PLC's pace varies (a byte wait).
void discardLateReplies(platform::SerialPort& port, const ReplyForm& form, int owed, int64_t startMs) {
    const int64_t now = millisecondsNow();
    const int64_t deadline = now + (now - startMs) + kByteTimeoutMs;
    for (int i = 0; i < owed; ++i) {
        const int64_t left = deadline - millisecondsNow();
        if (left <= 0 || !readReply(port, size_t(form.length), int(left))) {
            return;
        }
    }
}

bool exchange(platform::SerialPort& port, const std::string& text, const ReplyForm& form, int* value) {
    const int64_t startMs = millisecondsNow();
    int silentSendings = 0;
    for (int sending = 0; sending < kSendings; ++sending) {
        std::optional<std::string> reply = melsecTransact(port, text.c_str(), form.length);
        if (reply && acceptReply(*reply, form, text, value)) {
            discardLateReplies(port, form, silentSendings, startMs);
            return true;
        }
        silentSendings += reply ? 0 : 1;
    }
    return false;
}

std::string header(int station, int pc) {
    return formatText("%02X%02X", station, pc);
}

}  // namespace

const char* melsecLineSettings(int baudRate) {
    return baudRate == 19200 ? "19200,E,7,1" : "9600,E,7,1";
}

MelsecPort melsecOpenPort(const char* device, int baudRate) {
    auto port = std::make_unique<platform::SerialPort>();
    if (!port->open(device) || !port->applySettings(melsecLineSettings(baudRate))) {
        return nullptr;
    }
    return port;
}

std::optional<std::string> melsecTransact(platform::SerialPort& port, const char* text, int replyLength) {
    discardStaleInput(port);
    const std::string frame = kEnq + std::string(text) + sumCheck(text);
    if (port.write(frame.data(), frame.size()) < 0) {
        return std::nullopt;
    }
    std::optional<std::string> reply;
    for (int skipped = 0; skipped <= kMaxForeignReplies; ++skipped) {
        reply = readReply(port, size_t(replyLength < 0 ? 0 : replyLength), kByteTimeoutMs);
        if (!reply || !isForeign(*reply, text)) {
            return reply;
        }
    }
    return std::nullopt;
}

bool melsecReadPcType(platform::SerialPort& port, int station, int pc, int* type) {
    return exchange(port, header(station, pc) + "PC2", kPcTypeReply, type);
}

bool melsecReadBit(platform::SerialPort& port, int station, int pc, const char* device, int* value) {
    return exchange(port, header(station, pc) + formatText("BR2%5s01", device), kBitReply, value);
}

bool melsecReadWord(platform::SerialPort& port, int station, int pc, const char* device, int* value) {
    return exchange(port, header(station, pc) + formatText("WR2%5s01", device), kWordReply, value);
}

bool melsecWriteBit(platform::SerialPort& port, int station, int pc, const char* device, bool value) {
    return exchange(port, header(station, pc) + formatText("BW2%5s01%d", device, value ? 1 : 0), kAckReply,
                    nullptr);
}

bool melsecWriteWord(platform::SerialPort& port, int station, int pc, const char* device, int value) {
    return exchange(port, header(station, pc) + formatText("WW2%5s01%04X", device, unsigned(value) & 0xFFFF),
                    kAckReply, nullptr);
}

bool melsecRemoteRunStop(platform::SerialPort& port, int station, int pc, bool run) {
    return exchange(port, header(station, pc) + (run ? "RR2" : "RS2"), kAckReply, nullptr);
}

void melsecClosePort(MelsecPort& port) {
    port.reset();
}
