/*
 * Turns request texts into checksummed frames and card fault reports back into numeric codes and
 * texts. The serial and datagram frames both start from payloadFrame, which cuts the text through
 * payloadLength, and then append their trailer in place. A check value covers the bytes present
 * when it is computed, so the order of the appends is part of the format. Nothing is kept between
 * calls.
 */
#include "drivers/qorbus_frames.h"

#include "platform/program_log.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Indexed directly by fault code, with "Undefined error" at kQorBusUndefinedError (20); inserting
// or removing a text shifts the meaning of all codes after it.
const char* const kErrorTexts[] = {
    "No Error",
    "Electrical Error",
    "Motor 1 Overcurrent",
    "Motor 2 Overcurrent",
    "Motor 1 Folowing Error",
    "Motor 2 Folowing Error",
    "Logic Power Down",
    "Encoder Error",
    "Commutation Sensor Error",
    "Motion Buffer Underrun",
    "Emergency Stop Pressed",
    "Software Emergency",
    "Firmware Emergency",
    "Overtemperature",
    "Overvoltage",
    "Undervoltage",
    "Sync Clock Fault",
    "Not Responding",
    "Max Acceleration Exceeded",
    "Cannot open comm. port",
    "Undefined error",
};

unsigned byteSum(const char* bytes, size_t length) {
    unsigned sum = 0;
    for (size_t i = 0; i < length; ++i) {
        // Plain char may be signed; without the cast a byte such as 0xE9 would count as -23
        // instead of 233.
        sum += static_cast<unsigned char>(bytes[i]);
    }
    return sum;
}

// The byte that makes all bytes of a datagram sum to 0 mod 256.
char checkByte(const char* bytesBefore, size_t length) {
    // "F" and LF sum to 80, so the byte is 176. The outer modulo turns 256 into 0 when the sum is
    // already a multiple of 256.
    return char((256 - byteSum(bytesBefore, length) % 256) % 256);
}

// The frame begun with the payload of text.
QorBusFrame payloadFrame(const std::string& text, char terminator) {
    QorBusFrame frame;
    frame.size = payloadLength(text, terminator);
    memcpy(frame.bytes, text.data(), frame.size);
    return frame;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = char(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

}  // namespace

size_t payloadLength(const std::string& text, char terminator) {
    // Without a terminator find gives npos, the largest size_t, so the minimum is the whole text.
    const size_t length = std::min(text.find(terminator), text.size());
    if (length > kMaxPayload) {
        fputs("Error: qorbus buffer size exceeded\n", g_log_file);
        return std::min(length, kOverlongPayloadSent);
    }
    return length;
}

QorBusFrame serialFrame(const std::string& text, char terminator) {
    QorBusFrame frame = payloadFrame(text, terminator);
    static const char kHexDigits[] = "0123456789abcdef";
    // The 3 accounts for the 0x03 byte appended next. Payload "V" (86) gives 89, hex 59, so the
    // frame ends in 0x03, '5', '9'.
    const unsigned check = (3 + byteSum(frame.bytes, frame.size)) % 256;
    frame.bytes[frame.size++] = '\x03';
    frame.bytes[frame.size++] = kHexDigits[check >> 4];
    frame.bytes[frame.size++] = kHexDigits[check & 0xF];
    return frame;
}

QorBusFrame udpFrame(const std::string& text, char terminator) {
    QorBusFrame frame = payloadFrame(text, terminator);
    frame.bytes[frame.size++] = '\n';
    frame.bytes[frame.size++] = '\n';
    frame.bytes[frame.size] = checkByte(frame.bytes, frame.size);
    ++frame.size;
    return frame;
}

std::string broadcastFrame(const std::string& text) {
    std::string frame = text.substr(0, kMaxBroadcastText) + "\n";
    return frame + checkByte(frame.data(), frame.size());
}

bool isFaultReport(const char* answer) {
    return strstr(answer, "Emergency") != nullptr;
}

int faultCodeFromReport(const char* report) {
    const char* colon = strchr(report, ':');
    if (!colon) {
        return kQorBusNotResponding;
    }
    const char* p = colon + 1;
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    if (hexDigit(*p) < 0) {
        return kQorBusNotResponding;
    }
    // A code never needs more than a few digits; saturating keeps a runaway number from overflowing.
    int code = 0;
    for (; hexDigit(*p) >= 0; ++p) {
        // The last step that still multiplies starts from at most 0xFFFFF and so gives at most
        // 0xFFFFFF, which fits an int.
        code = code > 0xFFFFF ? code : code * 16 + hexDigit(*p);
    }
    return code;
}

const char* qorbusErrorText(int code) {
    if (code < 0 || code > kQorBusUndefinedError) {
        return kErrorTexts[kQorBusUndefinedError];
    }
    return kErrorTexts[code];
}
