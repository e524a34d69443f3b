#include "drivers/qorbus_frames.h"

#include "platform/program_log.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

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

unsigned byteSum(const std::string& bytes) {
    unsigned sum = 0;
    for (unsigned char c : bytes) {
        sum += c;
    }
    return sum;
}

// The byte that makes all bytes of a datagram sum to 0 mod 256.
char checkByte(const std::string& bytesBefore) {
    return char((256 - byteSum(bytesBefore) % 256) % 256);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = char(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

}  // namespace

std::string requestPayload(const std::string& text, char terminator) {
    std::string payload = text.substr(0, text.find(terminator));
    if (payload.size() > kMaxPayload) {
        fputs("Error: qorbus buffer size exceeded\n", g_log_file);
        payload.resize(std::min(payload.size(), kOverlongPayloadSent));
    }
    return payload;
}

std::string serialFrame(const std::string& payload) {
    char check[3];
    snprintf(check, sizeof check, "%02x", (3 + byteSum(payload)) % 256);
    return payload + '\x03' + check;
}

std::string udpFrame(const std::string& payload) {
    std::string frame = payload + "\n\n";
    return frame + checkByte(frame);
}

std::string broadcastFrame(const std::string& text) {
    std::string frame = text.substr(0, kMaxBroadcastText) + "\n";
    return frame + checkByte(frame);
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
