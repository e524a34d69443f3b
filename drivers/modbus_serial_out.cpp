// Serial-out: a string of bits (one byte 0 or 1 each) shifted out to consecutive coils or registers
// from an output point's address.
//
// An output point whose on and off values are equal selects register mode: the bits are packed 16 to
// a register, the first bit as bit 0, at most 64 registers per call. Otherwise each bit is a coil
// (or a register written with the on or off value). Every serialOutGroup bits the string moves on to
// the next output point's address, so one string can feed several devices. Only what differs from
// the last serial-out is written, except for bit positions this call adds.
#include "drivers/modbus_driver.h"

#include <thread>

namespace {

constexpr int kBitsPerRegister = 16;

}  // namespace

void IBModBUSInterface::serialOut(unsigned channel, int bitCount, const unsigned char* bits) {
    if (bitCount < 1) {
        return;
    }
    if (outputIndex(channel) < 0) {
        if (next) {
            next->serialOut(channel, bitCount, bits);
        }
        return;
    }
    if (g_modbus_serial_out_busy.exchange(true)) {
        return;
    }
    bool force = false;
    if (bitCount > serialOutLength) {
        if (serialOutBits.size() < size_t(bitCount)) {
            serialOutBits.resize(size_t(bitCount));
        }
        for (int i = serialOutLength; i < bitCount; ++i) {
            serialOutBits[size_t(i)] = bits[i] ? 0 : 1;
        }
        force = true;
    }
    serialOutLength = bitCount;
    const ModbusAddress& point = outputMap[size_t(outputIndex(channel))];
    bool ok = point.onValue == point.offValue ? serialOutRegisters(channel, bitCount, bits, force)
                                              : serialOutCoils(channel, bitCount, bits);
    g_modbus_serial_out_busy = false;
    lastExchangeOk = ok;
}

bool IBModBUSInterface::serialOutRegisters(unsigned channel, int bitCount, const unsigned char* bits,
                                           bool force) {
    const unsigned lastChannel = unsigned(baseNumber + 2 * kPoints - 1);
    bool ok = true;
    bool wrote = false;
    int groupStart = 0;  // register position written at the channel's own address
    int bit = 0;
    for (int k = 0; k < kSerialOutRegisters && bit < bitCount; ++k) {
        int value = 0;
        bool endsGroup = false;
        for (int b = 0; b < kBitsPerRegister && bit < bitCount && !endsGroup; ++b, ++bit) {
            value |= (bits[bit] ? 1 : 0) << b;
            endsGroup = unsigned(bit + 1) % serialOutGroup == 0;
        }
        if (force || value != lastRegisters[size_t(k)]) {
            lastRegisters[size_t(k)] = value;
            if (wrote) {
                std::this_thread::yield();
            }
            wrote = true;
            ModbusAddress shifted = outputMap[size_t(outputIndex(channel))];
            shifted.address += k - groupStart;
            writePoint(channel, shifted, value);
            ok = ok && lastExchangeOk;
        }
        if (endsGroup && channel < lastChannel) {
            ++channel;
            groupStart = k + 1;
        }
    }
    return ok;
}

bool IBModBUSInterface::serialOutCoils(unsigned channel, int bitCount, const unsigned char* bits) {
    const unsigned lastChannel = unsigned(baseNumber + 2 * kPoints - 1);
    bool ok = true;
    bool wrote = false;
    unsigned inGroup = 0;  // bits already sent to the channel's addresses
    for (int i = 0; i < bitCount; ++i) {
        if (bits[i] != serialOutBits[size_t(i)]) {
            if (wrote) {
                std::this_thread::yield();
            }
            wrote = true;
            ModbusAddress shifted = outputMap[size_t(outputIndex(channel))];
            shifted.address += int(inGroup);
            switchPoint(channel, shifted, bits[i] != 0);
            ok = ok && lastExchangeOk;
            serialOutBits[size_t(i)] = bits[i];
        }
        if (++inGroup == serialOutGroup && channel < lastChannel) {
            ++channel;
            inGroup = 0;
        }
    }
    return ok;
}
