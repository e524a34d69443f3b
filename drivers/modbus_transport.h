// A small Modbus master: one link, RTU on a serial port or TCP on port 502, and the requests the
// Modbus driver uses (functions 2, 3, 5, 6, 15 and 16).
//
// The protocol is written once; the two line kinds plug in through ModbusLinkOps (send a request,
// read a reply, check the frame, close). Addresses are 1-based as the operator writes them: address 1
// goes on the wire as 0. Everything is synchronous in the caller's thread and not thread-safe: the
// driver holds its lock around each request.
//
// A reply is taken only when it answers its request: the same unit, the function (or its exception),
// the byte count the request asked for, or the echo of a write. Whatever waits on the line before a
// request is discarded, and frames that are not meant for the request (another unit's on a serial
// line, another transaction's on TCP) are skipped while the reply's wait lasts, so a duplicated or
// late reply never answers the next request.
//
// Results of the requests: > 0 success (the length of the reply); 0 a reply whose CRC did not match;
// minus the exception code for an exception reply; -11 when the request could not be sent or no
// complete reply that answers it came. The send and read steps answer -1 when there is no link.
#pragma once

#include "platform/serial_port.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kModbusRtu = 0;
constexpr int kModbusTcp = 1;
constexpr int kModbusTcpPort = 502;
constexpr int kModbusReplySize = 1024;  // reply buffer of every request, and the longest frame read
constexpr int kModbusNoReply = -11;     // nothing sent, no reply, or a reply refused as malformed

// The function codes in use.
constexpr int kModbusReadInputs = 2;
constexpr int kModbusReadRegisters = 3;
constexpr int kModbusWriteCoil = 5;
constexpr int kModbusWriteRegister = 6;
constexpr int kModbusWriteCoils = 15;
constexpr int kModbusWriteRegisters = 16;

struct ModbusLink;

// What a line kind does; the protocol code calls only through this table.
struct ModbusLinkOps {
    // Frames and writes a request (unit address first, no checksum); the bytes written or -1.
    int (*send)(ModbusLink& link, const uint8_t* request, size_t length);
    // Reads one frame into buffer, unit address first, waiting up to waitMs for it to begin; its
    // length, or a failure result.
    int (*read)(ModbusLink& link, uint8_t* buffer, int size, int expectedDataLength, int waitMs);
    // The frame's own integrity check: true when the frame is whole (the RTU CRC matches).
    bool (*frameIntact)(const uint8_t* reply, int length);
    // Whether the frame just read belongs to the request sent last, rather than to another unit
    // (RTU) or to an earlier transaction (TCP); a frame that does not is skipped.
    bool (*meantForRequest)(const ModbusLink& link, const uint8_t* reply, const uint8_t* request);
    // Discards what waits on the line: before a request it can only answer an earlier one.
    void (*drain)(ModbusLink& link);
    // Bytes after the data that belong to the frame, not to the reply (the RTU CRC).
    int trailerLength;
    // How long a reply may take to begin.
    int replyWaitMs;
    void (*close)(ModbusLink& link);
};

struct ModbusLink {
    int kind = kModbusRtu;
    platform::SerialPort serial;    // kind RTU
    int socket = -1;                // kind TCP
    uint16_t lastTransaction = 0;   // transaction identifier of the last TCP request sent
    uint16_t replyTransaction = 0;  // transaction identifier of the last TCP frame read
    const ModbusLinkOps* ops = nullptr;
};

// Microseconds: the wait for each further part of a TCP reply; set by opening a serial link.
extern std::atomic<int> g_modbus_char_timeout;
// Transaction identifier of the next TCP request; wraps at 65536.
extern std::atomic<uint16_t> g_modbus_transaction;

// TCP when name is a dotted IPv4 address, else RTU on the serial device name; nullptr on failure.
ModbusLink* modbusOpen(const char* name, int baudRate);
void modbusClose(ModbusLink* link);

// Function 2: values[i] is 0 or 1 for bit i below count and maxValues.
int modbusReadBits(ModbusLink* link, int function, int slave, int address, int count, unsigned* values,
                   int maxValues);
// Function 3: one 16-bit value per register.
int modbusReadRegisters(ModbusLink* link, int function, int slave, int address, int count, unsigned* values,
                        int maxValues);
// Function 5 (coil) or 6 (register); the value goes out exactly as given.
int modbusWriteSingle(ModbusLink* link, int function, int slave, int address, int value);
// Function 15: count (up to 1968) coils, a non-zero value is on.
int modbusWriteCoils(ModbusLink* link, int slave, int address, int count, const int* values);
// Function 16: count (up to 123) registers.
int modbusWriteRegisters(ModbusLink* link, int slave, int address, int count, const int* values);

// Slave, function, the address minus one and a 16-bit count or value, high bytes first.
std::vector<uint8_t> modbusBuildHeader(int slave, int function, int address, int countOrValue);
// The Modbus CRC-16 (0xFFFF, reflected 0xA001) of length bytes.
uint16_t modbusCrc16(const uint8_t* data, size_t length);
// Appends the CRC of frame, low byte first.
void modbusAppendCrc(std::vector<uint8_t>& frame);
int modbusSend(ModbusLink* link, const uint8_t* request, size_t length);
// Reads the reply to request and checks that it answers it (see the results above). The reply is
// whole at expectedDataLength + 1 bytes before its CRC: a read's byte count is expectedDataLength - 2.
int modbusReadReply(ModbusLink* link, uint8_t* buffer, int size, const uint8_t* request,
                    int expectedDataLength);

// The RTU line.
ModbusLink* modbusSerialOpen(const char* name, int baudRate);
int modbusSerialWrite(ModbusLink& link, const uint8_t* request, size_t length);
int modbusSerialRead(ModbusLink& link, uint8_t* buffer, int size, int expectedDataLength, int waitMs);

// The TCP line.
bool isDottedAddress(const char* text);
ModbusLink* modbusTcpConnect(const char* name);
int modbusTcpWrite(ModbusLink& link, const uint8_t* request, size_t length);
int modbusTcpRead(ModbusLink& link, uint8_t* buffer, int size, int expectedDataLength, int waitMs);
