// Direct Modbus reads and writes by slave and address, for the soft PLC and the program's bus
// actions. They hold the driver's lock across all attempts, so one operation's attempts are not
// interleaved with another thread's exchanges, and leave commError alone: the caller judges their
// results.
#include "drivers/modbus_driver.h"

#include "platform/program_log.h"

#include <cstdio>

namespace {

constexpr int kMaxSlave = 255;
constexpr int kMaxDirectCount = 32;

bool validMultiple(int slave, int count, const void* values) {
    return slave <= kMaxSlave && count >= 1 && count <= kMaxDirectCount && values;
}

int valueOrFailure(int result, unsigned value) {
    if (result > 0) {
        return int(value);
    }
    return result < 0 ? result : kModbusNoReply;
}

}  // namespace

int IBModBUSInterface::directExchange(const char* operation, int slave, int address,
                                      const std::function<int()>& exchange) {
    std::lock_guard<std::recursive_mutex> held(lock);
    int result = withRetries(exchange);
    if (result <= 0) {
        fprintf(g_log_file, "Modbus Error: %s %d/%d failed\n", operation, slave, address);
    }
    return result;
}

int IBModBUSInterface::directSingle(const char* operation, int slave, int address,
                                    const std::function<int()>& exchange) {
    std::lock_guard<std::recursive_mutex> held(lock);
    return link ? directExchange(operation, slave, address, exchange) : -1;
}

int IBModBUSInterface::readDirectMultipleInputs(int slave, int address, int count, unsigned* values) {
    if (!validMultiple(slave, count, values)) {
        return 0;
    }
    return directExchange("readDirectMultipleInputs", slave, address, [&] {
        return modbusReadBits(link, kModbusReadInputs, slave, address, count, values, count);
    });
}

int IBModBUSInterface::readDirectMultipleRegisters(int slave, int address, int count, unsigned* values) {
    if (!validMultiple(slave, count, values)) {
        return 0;
    }
    return directExchange("readDirectMultipleRegisters", slave, address, [&] {
        return modbusReadRegisters(link, kModbusReadRegisters, slave, address, count, values, count);
    });
}

int IBModBUSInterface::writeDirectMultipleCoils(int slave, int address, int count, const int* values) {
    if (!validMultiple(slave, count, values)) {
        return 0;
    }
    return directExchange("writeDirectMultipleCoils", slave, address,
                          [&] { return modbusWriteCoils(link, slave, address, count, values); });
}

int IBModBUSInterface::writeDirectMultipleRegisters(int slave, int address, int count, const int* values) {
    if (!validMultiple(slave, count, values)) {
        return 0;
    }
    return directExchange("writeDirectMultipleRegisters", slave, address,
                          [&] { return modbusWriteRegisters(link, slave, address, count, values); });
}

// The single reads answer the value read, or a negative transport result as it is. A read whose
// every attempt failed its CRC answers kModbusNoReply: 0 would pass for a point that reads 0.
int IBModBUSInterface::readDirectInput(int slave, int address) {
    unsigned value = 0;
    const int result = directSingle("readDirectInput", slave, address, [&] {
        return modbusReadBits(link, kModbusReadInputs, slave, address, 1, &value, 1);
    });
    return valueOrFailure(result, value);
}

int IBModBUSInterface::readDirectRegister(int slave, int address) {
    unsigned value = 0;
    const int result = directSingle("readDirectRegister", slave, address, [&] {
        return modbusReadRegisters(link, kModbusReadRegisters, slave, address, 1, &value, 1);
    });
    return valueOrFailure(result, value);
}

int IBModBUSInterface::writeDirectCoil(int slave, int address, int value) {
    return directSingle("writeDirectCoil", slave, address,
                        [&] { return modbusWriteSingle(link, kModbusWriteCoil, slave, address, value); });
}

int IBModBUSInterface::writeDirectRegister(int slave, int address, int value) {
    return directSingle("writeDirectRegister", slave, address,
                        [&] { return modbusWriteSingle(link, kModbusWriteRegister, slave, address, value); });
}
