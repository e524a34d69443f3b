/*
 * Builds the requests, sends them through the link's ops table and judges what comes back. A read
 * or write call makes the six header bytes, then exchange drains the line, sends, and leaves the
 * wait to modbusReadReply, which reads frames until one belongs to the request or its limits are
 * reached. judgeReply compares that frame with the request's own bytes, and the outcome travels
 * back as the reply's length or a failure code. Values are unpacked only after a positive result,
 * so a failed read leaves the caller's array untouched.
 */
#include "drivers/modbus_transport.h"

#include "platform/clock.h"

#include <sched.h>

#include <algorithm>

std::atomic<int> g_modbus_char_timeout{50000};
std::atomic<uint16_t> g_modbus_transaction{0};

namespace {

// Both limits come to 246 data bytes (1968 / 8 and 123 * 2), so the byte count of a multiple write
// fits its one-byte field.
constexpr int kMaxCoilsWritten = 1968;
constexpr int kMaxRegistersWritten = 123;
constexpr int kMaxRegistersRead = 100;
constexpr int kBroadcastSlave = 0;
// An RTU reply is whole at expectedDataLength + 3 bytes: a write's echo repeats the address and the
// value or count (4 bytes) before its CRC.
constexpr int kEchoDataLength = 5;
constexpr int kReplyHeaderLength = 3;  // slave, function, byte count
constexpr int kEchoedFields = 4;       // a write's address and value or count
constexpr int kExceptionFlag = 0x80;
// Frames not meant for a request that one reply's wait skips; a line that keeps sending them fails
// the request.
constexpr int kMaxSkippedFrames = 8;

// Rounds up so that a part-filled last byte counts: 8 bits take 1 byte, 10 take 2, 0 take none.
int byteCountOfBits(int count) {
    return (count + 7) / 8;
}

// Separates replies that echo the request from those that carry data. A further write function has
// to be listed here, or judgeReply would take its echoed address for a byte count.
bool isWrite(int function) {
    return function == kModbusWriteCoil || function == kModbusWriteRegister ||
           function == kModbusWriteCoils || function == kModbusWriteRegisters;
}

// Rounds up, so 0.2 ms left still waits 1 ms instead of polling without a wait; a deadline already
// passed gives 0, never a negative time-out, which poll would take as endless.
int millisecondsLeft(int64_t deadlineNs) {
    const int64_t left = deadlineNs - platform::monotonicNanoseconds();
    return left <= 0 ? 0 : int((left + platform::kNanosPerMilli - 1) / platform::kNanosPerMilli);
}

// Whether a reply meant for request (length bytes before its CRC) answers it: 1 when it does, minus
// the exception code for an exception reply, else kModbusNoReply.
int judgeReply(const uint8_t* reply, int length, const uint8_t* request, int expectedDataLength) {
    // The length test comes first because the bytes up to reply[2] are read below.
    if (length < kReplyHeaderLength || reply[0] != request[0]) {
        return kModbusNoReply;
    }
    if (reply[1] == (request[1] | kExceptionFlag)) {
        // An exception is exactly three bytes, the third being its code. Code 0 is refused because
        // its negation would be 0, the result that means a CRC mismatch.
        return length == kReplyHeaderLength && reply[2] != 0 ? -int(reply[2]) : kModbusNoReply;
    }
    // Ten bits make 2 data bytes, so expectedDataLength is 4 and the reply must have 5 bytes:
    // slave, function, byte count and the data. An echo has 5 + 1 = 6.
    if (reply[1] != request[1] || length != expectedDataLength + 1) {
        return kModbusNoReply;
    }
    // A write must repeat bytes 2 to 5 of the request; a read must announce the byte count that
    // was asked for. The length check above guarantees that these bytes are there.
    const bool answers = isWrite(request[1]) ? std::equal(reply + 2, reply + 2 + kEchoedFields, request + 2)
                                             : reply[2] == expectedDataLength - 2;
    return answers ? 1 : kModbusNoReply;
}

// Sends a request and reads its reply into reply; a write to the broadcast address gets no reply.
int exchange(ModbusLink* link, const std::vector<uint8_t>& request, uint8_t* reply, int expectedDataLength) {
    if (link) {
        link->ops->drain(*link);
    }
    // A null link gives -1 here, which becomes kModbusNoReply like a failed send.
    if (modbusSend(link, request.data(), request.size()) < int(request.size())) {
        return kModbusNoReply;
    }
    // The 1 only says that the request went out; no unit confirms a broadcast. A read from address
    // 0 still waits for a reply.
    if (isWrite(request[1]) && request[0] == kBroadcastSlave) {
        return 1;
    }
    return modbusReadReply(link, reply, kModbusReplySize, request.data(), expectedDataLength);
}

// The reply echoes the address and count but not the data, so its length is the same however many
// values were written.
int writeMultiple(ModbusLink* link, int slave, int function, int address, int count,
                  const std::vector<uint8_t>& data) {
    std::vector<uint8_t> request = modbusBuildHeader(slave, function, address, count);
    request.push_back(uint8_t(data.size()));
    request.insert(request.end(), data.begin(), data.end());
    uint8_t reply[kModbusReplySize] = {};
    return exchange(link, request, reply, kEchoDataLength);
}

}  // namespace

std::vector<uint8_t> modbusBuildHeader(int slave, int function, int address, int countOrValue) {
    // Address 1 becomes 0 and address 40 becomes 0x0027; the mask wraps address 0 to 0xFFFF.
    unsigned wireAddress = unsigned(address - 1) & 0xFFFF;
    return {uint8_t(slave),
            uint8_t(function),
            uint8_t(wireAddress >> 8),
            uint8_t(wireAddress),
            uint8_t(unsigned(countOrValue) >> 8),
            uint8_t(countOrValue)};
}

uint16_t modbusCrc16(const uint8_t* data, size_t length) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            // The lowest bit leaves first, which is why the register shifts right and the
            // polynomial is in its reflected form.
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
        }
    }
    return crc;
}

void modbusAppendCrc(std::vector<uint8_t>& frame) {
    uint16_t crc = modbusCrc16(frame.data(), frame.size());
    frame.push_back(uint8_t(crc));
    frame.push_back(uint8_t(crc >> 8));
}

ModbusLink* modbusOpen(const char* name, int baudRate) {
    return isDottedAddress(name) ? modbusTcpConnect(name) : modbusSerialOpen(name, baudRate);
}

void modbusClose(ModbusLink* link) {
    if (link) {
        // The line is closed through ops while the link still exists; the pointer is invalid
        // afterwards.
        link->ops->close(*link);
        delete link;
    }
}

int modbusSend(ModbusLink* link, const uint8_t* request, size_t length) {
    return link ? link->ops->send(*link, request, length) : -1;
}

int modbusReadReply(ModbusLink* link, uint8_t* buffer, int size, const uint8_t* request,
                    int expectedDataLength) {
    // Lets a device thread of the same machine run before the reply is waited for.
    sched_yield();
    if (!link) {
        return -1;
    }
    const ModbusLinkOps& ops = *link->ops;
    // One deadline covers all the frames read below, so skipping a foreign frame does not start
    // the wait again.
    const int64_t deadline = platform::monotonicNanoseconds() + ops.replyWaitMs * platform::kNanosPerMilli;
    // Eight foreign frames are skipped; a ninth ends the request with kModbusNoReply.
    for (int skipped = 0; skipped <= kMaxSkippedFrames; ++skipped) {
        const int length = ops.read(*link, buffer, size, expectedDataLength, millisecondsLeft(deadline));
        if (length <= 0) {
            return length;
        }
        // Checked before the frame's owner, since in a damaged frame the unit address may itself
        // be wrong.
        if (!ops.frameIntact(buffer, length)) {
            return 0;
        }
        if (ops.meantForRequest(*link, buffer, request)) {
            // The trailer is taken off for the comparison, but the length returned on success
            // includes it.
            const int verdict = judgeReply(buffer, length - ops.trailerLength, request, expectedDataLength);
            return verdict > 0 ? length : verdict;
        }
    }
    return kModbusNoReply;
}

int modbusReadBits(ModbusLink* link, int function, int slave, int address, int count, unsigned* values,
                   int maxValues) {
    uint8_t reply[kModbusReplySize] = {};
    int result =
        exchange(link, modbusBuildHeader(slave, function, address, count), reply, byteCountOfBits(count) + 2);
    if (result <= 0) {
        return result;
    }
    // Bits are packed lowest first: value 9 is bit 1 of the second data byte. judgeReply has
    // matched the byte count to count, so the index stays within the data received.
    for (int i = 0; i < count && i < maxValues; ++i) {
        values[i] = (reply[kReplyHeaderLength + i / 8] >> (i % 8)) & 1;
    }
    return result;
}

int modbusReadRegisters(ModbusLink* link, int function, int slave, int address, int count, unsigned* values,
                        int maxValues) {
    uint8_t reply[kModbusReplySize] = {};
    int result = exchange(link, modbusBuildHeader(slave, function, address, count), reply, 2 * count + 2);
    if (result <= 0) {
        return result;
    }
    // Stores no more than the caller's room, the 100-register limit or the count asked for;
    // entries past that keep their old values.
    int registers = std::min({maxValues, kMaxRegistersRead, count});
    for (int i = 0; i < registers; ++i) {
        const uint8_t* data = reply + kReplyHeaderLength + 2 * i;
        values[i] = unsigned(data[0]) * 256 + data[1];
    }
    return result;
}

int modbusWriteSingle(ModbusLink* link, int function, int slave, int address, int value) {
    uint8_t reply[kModbusReplySize] = {};
    return exchange(link, modbusBuildHeader(slave, function, address, value), reply, kEchoDataLength);
}

int modbusWriteCoils(ModbusLink* link, int slave, int address, int count, const int* values) {
    // A negative count becomes 0 and a larger one is cut to the limit, so values past it are not
    // sent. The clamp precedes the sizing of data, which keeps the count and the bytes in step.
    count = std::clamp(count, 0, kMaxCoilsWritten);
    std::vector<uint8_t> data(size_t(byteCountOfBits(count)), 0);
    for (int i = 0; i < count; ++i) {
        if (values[i] != 0) {
            data[size_t(i / 8)] |= uint8_t(1 << (i % 8));
        }
    }
    return writeMultiple(link, slave, kModbusWriteCoils, address, count, data);
}

int modbusWriteRegisters(ModbusLink* link, int slave, int address, int count, const int* values) {
    count = std::clamp(count, 0, kMaxRegistersWritten);
    std::vector<uint8_t> data;
    for (int i = 0; i < count; ++i) {
        // Only the low 16 bits of a value go out, high byte first: 300 is sent as 1, 44 and -1 as
        // 255, 255.
        data.push_back(uint8_t(unsigned(values[i]) >> 8));
        data.push_back(uint8_t(values[i]));
    }
    return writeMultiple(link, slave, kModbusWriteRegisters, address, count, data);
}
