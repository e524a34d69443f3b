// Modbus RTU: requests and replies framed by their CRC on a serial line, 8 data bits, no parity, one
// stop bit.
#include "drivers/modbus_transport.h"

#include <algorithm>
#include <string>

namespace {

// A reply's first byte may take this long; after it the line going quiet for kQuietMs ends it.
constexpr int kReplyTimeoutMs = 1000;
constexpr int kQuietMs = 5;
constexpr int kCrcLength = 2;
// A line that keeps sending still lets the next request go out.
constexpr int kRtuMaxDrainedBytes = 4096;

struct LineSpeed {
    int baudRate;
    int charTimeoutUs;
};

constexpr LineSpeed kLineSpeeds[] = {{19200, 25000}, {38400, 15000}, {57600, 15000}, {115200, 4167}};
constexpr LineSpeed kDefaultSpeed = {9600, 50000};

LineSpeed lineSpeed(int baudRate) {
    for (const LineSpeed& speed : kLineSpeeds) {
        if (speed.baudRate == baudRate) {
            return speed;
        }
    }
    return kDefaultSpeed;
}

bool crcMatches(const uint8_t* reply, int length) {
    if (length < kCrcLength + 2) {
        return false;
    }
    uint16_t crc = modbusCrc16(reply, size_t(length - kCrcLength));
    return reply[length - 2] == uint8_t(crc) && reply[length - 1] == uint8_t(crc >> 8);
}

// Only the addressed unit answers on an RTU line; another unit's frame is none of this request's.
bool fromAddressedUnit(const ModbusLink&, const uint8_t* reply, const uint8_t* request) {
    return reply[0] == request[0];
}

void drainLine(ModbusLink& link) {
    uint8_t stale[256];
    for (int drained = 0; drained < kRtuMaxDrainedBytes;) {
        const int got = link.serial.read(stale, sizeof stale, 0);
        if (got <= 0) {
            return;
        }
        drained += got;
    }
}

void closeSerial(ModbusLink& link) {
    link.serial.close();
}

const ModbusLinkOps kRtuOps = {modbusSerialWrite, modbusSerialRead, crcMatches,      fromAddressedUnit,
                               drainLine,         kCrcLength,       kReplyTimeoutMs, closeSerial};

}  // namespace

ModbusLink* modbusSerialOpen(const char* name, int baudRate) {
    LineSpeed speed = lineSpeed(baudRate);
    g_modbus_char_timeout = speed.charTimeoutUs;
    auto* link = new ModbusLink;
    link->kind = kModbusRtu;
    link->ops = &kRtuOps;
    if (!link->serial.open(name) || !link->serial.applySettings(std::to_string(speed.baudRate) + ",N,8,1")) {
        delete link;
        return nullptr;
    }
    return link;
}

int modbusSerialWrite(ModbusLink& link, const uint8_t* request, size_t length) {
    std::vector<uint8_t> frame(request, request + length);
    modbusAppendCrc(frame);
    return link.serial.write(frame.data(), frame.size());
}

int modbusSerialRead(ModbusLink& link, uint8_t* buffer, int size, int expectedDataLength, int waitMs) {
    if (link.serial.read(buffer, 1, waitMs) != 1) {
        return kModbusNoReply;
    }
    int limit = std::min(size, kModbusReplySize);
    int count = 1;
    while (count < expectedDataLength + 3) {
        if (count >= limit) {
            return kModbusNoReply;
        }
        if (link.serial.read(buffer + count, 1, kQuietMs) != 1) {
            break;
        }
        ++count;
    }
    return count;
}
