/*
 * Serves a window of sixteen I/O numbers from mapped Modbus points and hands numbers outside it to
 * the next driver. On/off calls share the analog paths: an input compares the value read with its
 * on value, an output writes its on or off value. A mapped read or write that fails in all its
 * attempts is logged and sets commError, which stays set until reset or clearError. reset opens
 * the link, so the constructor runs it before publishing the driver in g_modbus_driver.
 */
#include "drivers/modbus_driver.h"

#include "platform/program_log.h"

#include <cstdio>
#include <cstdlib>

std::atomic<IBModBUSInterface*> g_modbus_driver{nullptr};
std::atomic<bool> g_modbus_serial_out_busy{false};

namespace {

// MODBUS_SERIAL_OUT_MOD: its leading decimal integer, 1 .. 1024; unset gives 1024.
unsigned serialOutGroupFromEnvironment() {
    const char* text = getenv("MODBUS_SERIAL_OUT_MOD");
    if (!text) {
        return IBModBUSInterface::kMaxSerialOutGroup;
    }
    long group = strtol(text, nullptr, 10);
    // strtol also gives 0 for text with no leading number, so "0" and "abc" both make a group of
    // 1, while "-5" and "2000" end up at 1024 below.
    if (group == 0) {
        return 1;
    }
    return group < 0 || group > IBModBUSInterface::kMaxSerialOutGroup ? IBModBUSInterface::kMaxSerialOutGroup
                                                                      : unsigned(group);
}

// MODBUS_CLONE_ANALOG_OUT names the output whose analog writes also go to the next number.
bool isClonedOutput(unsigned n) {
    const char* text = getenv("MODBUS_CLONE_ANALOG_OUT");
    return text && strtol(text, nullptr, 10) == long(n);
}

}  // namespace

IBModBUSInterface::IBModBUSInterface(const char* deviceName, int baudRate, int baseNumber)
    : baudRate(baudRate),
      baseNumber(baseNumber < kMinBaseNumber ? kMinBaseNumber : baseNumber),
      deviceName(deviceName),
      serialOutGroup(serialOutGroupFromEnvironment()) {
    reset();
    g_modbus_driver = this;
}

IBModBUSInterface::~IBModBUSInterface() {
    IBModBUSInterface* self = this;
    // Clears the global only while it still points here; a driver constructed later has replaced
    // it and stays published.
    g_modbus_driver.compare_exchange_strong(self, nullptr);
    modbusClose(link);
}

void IBModBUSInterface::loadAddressMaps(const char* inputTexts, const char* outputTexts) {
    const struct {
        const char* texts;
        std::array<ModbusAddress, kPoints>& map;
    } blocks[] = {{inputTexts, inputMap}, {outputTexts, outputMap}};
    for (const auto& block : blocks) {
        for (int i = 0; i < kPoints; ++i) {
            // The texts lie in one block at fixed steps, so entry 3 starts at character 120
            // whatever the length of those before it.
            const char* text = block.texts + i * kTextStride;
            if (!block.map[size_t(i)].parse(text)) {
                fprintf(g_log_file, "Wrong modbus address: '%s'\n", text);
            }
        }
    }
}

int IBModBUSInterface::inputIndex(unsigned n) const {
    // The subtraction is signed, so a number below the window turns negative instead of wrapping.
    // With base 100, 107 gives 7 and 108 gives -1.
    long index = long(n) - baseNumber;
    return index >= 0 && index < kPoints ? int(index) : -1;
}

int IBModBUSInterface::outputIndex(unsigned n) const {
    // Outputs follow the eight inputs: with base 100, 108 gives 0 and 115 gives 7.
    long index = long(n) - baseNumber - kPoints;
    return index >= 0 && index < kPoints ? int(index) : -1;
}

int IBModBUSInterface::withRetries(const std::function<int()>& exchange) {
    int result = 0;
    for (int attempt = 0; attempt < kAttempts && result <= 0; ++attempt) {
        result = exchange();
    }
    return result;
}

void IBModBUSInterface::reset() {
    {
        std::lock_guard<std::recursive_mutex> held(lock);
        modbusClose(link);
        link = modbusOpen(deviceName.c_str(), baudRate);
        commError = link == nullptr;
        initialised = link != nullptr;
        // Only the remembered states go to off; nothing is written to the devices here.
        for (std::atomic<bool>& state : outputStates) {
            state = false;
        }
    }
    // The lock taken above is released before the chain is reset.
    if (next) {
        next->reset();
    }
}

bool IBModBUSInterface::pollError(bool full) {
    // Only a full poll asks the drivers behind this one; otherwise the answer is this driver's own
    // flag.
    if (full && next && next->pollError(true)) {
        return true;
    }
    return commError;
}

const char* IBModBUSInterface::getErrorText() {
    if (commError) {
        return "ModBus Communication Error";
    }
    return next ? next->getErrorText() : nullptr;
}

void IBModBUSInterface::clearError() {
    commError = false;
    if (next) {
        next->clearError();
    }
}

bool IBModBUSInterface::readInput(unsigned n, int* queueLevel) {
    if (std::optional<bool> virtualValue = readVirtualInput(n)) {
        return *virtualValue;
    }
    if (queueLevel) {
        *queueLevel = 0;
    }
    int index = inputIndex(n);
    if (index < 0) {
        return next && next->readInput(n, nullptr);
    }
    int value = readAnalogInput(n);
    // Replaces what readAnalogInput stored: an earlier error still standing makes this false even
    // when the read itself succeeded. For a point mapped "2:R40:100" only the value 100 reads as
    // on.
    lastExchangeOk = !commError;
    return !commError && value == inputMap[size_t(index)].onValue;
}

int IBModBUSInterface::readAnalogInput(unsigned n) {
    int index = inputIndex(n);
    if (index < 0) {
        return next ? next->readAnalogInput(n) : 0;
    }
    // The lock covers just this check. Without a link the answer is 0, with no log line and no
    // change to commError.
    if (std::lock_guard<std::recursive_mutex> held(lock); !link) {
        return 0;
    }
    const ModbusAddress point = inputMap[size_t(index)];
    unsigned value = 0;
    int result = withRetries([&] {
        // Locked per attempt, so another thread's request can run between two attempts.
        std::lock_guard<std::recursive_mutex> held(lock);
        return point.isRegister
                   ? modbusReadRegisters(link, kModbusReadRegisters, point.slave, point.address, 1, &value, 1)
                   : modbusReadBits(link, kModbusReadInputs, point.slave, point.address, 1, &value, 1);
    });
    if (result > 0) {
        lastExchangeOk = true;
        return int(value);
    }
    fprintf(g_log_file, "Error reading modbus input %d\n", int(n));
    lastExchangeOk = false;
    commError = true;
    return 0;
}

void IBModBUSInterface::writeAnalogOutput(unsigned n, int value) {
    int index = outputIndex(n);
    if (index < 0) {
        if (next) {
            next->writeAnalogOutput(n, value);
        }
        return;
    }
    writePoint(n, outputMap[size_t(index)], value);
}

void IBModBUSInterface::writePoint(unsigned n, const ModbusAddress& point, int value) {
    // The copy is written first, with this output's raw value, and on/off writes are copied too
    // since they also pass through here. Number n + 1 no longer matches the variable, so the
    // copying stops after one step; past the last output it goes to the next driver.
    if (isClonedOutput(n)) {
        writeAnalogOutput(n + 1, value);
    }
    if (std::lock_guard<std::recursive_mutex> held(lock); !link) {
        return;
    }
    int result = withRetries([&] {
        std::lock_guard<std::recursive_mutex> held(lock);
        return modbusWriteSingle(link, point.isRegister ? kModbusWriteRegister : kModbusWriteCoil,
                                 point.slave, point.address, value);
    });
    if (result > 0) {
        // A good write leaves commError as it is.
        lastExchangeOk = true;
        return;
    }
    fprintf(g_log_file, "Error writing modbus output %d\n", int(n));
    commError = true;
    lastExchangeOk = false;
}

void IBModBUSInterface::writeOutput(unsigned n, bool on) {
    int index = outputIndex(n);
    if (index < 0) {
        if (next) {
            next->writeOutput(n, on);
        }
        return;
    }
    switchPoint(n, outputMap[size_t(index)], on);
}

// n must be one of this driver's outputs, because its index is used unchecked; writeOutput tests
// it first. The state is filed under n, whatever address point holds, and is kept even when the
// write failed.
void IBModBUSInterface::switchPoint(unsigned n, const ModbusAddress& point, bool on) {
    writePoint(n, point, on ? point.onValue : point.offValue);
    outputStates[size_t(outputIndex(n))] = on;
    lastExchangeOk = !commError;
}

bool IBModBUSInterface::readOutput(unsigned n, bool cached) {
    int index = outputIndex(n);
    if (index < 0) {
        return next && next->readOutput(n, cached);
    }
    // Answers from memory without bus traffic, whatever cached says.
    return outputStates[size_t(index)];
}

void IBModBUSInterface::enableDrives(bool on) {
    if (next) {
        next->enableDrives(on);
    }
}

// This driver has no drives; the call goes on so that a driver behind it with drives is reached.
void IBModBUSInterface::readPositions(int count, int* positions, int* errors, bool chained) {
    if (next) {
        next->readPositions(count, positions, errors, chained);
        return;
    }
    // The last driver in the chain reports zero for every position; errors may be null.
    for (int i = 0; i < count; ++i) {
        positions[i] = 0;
        if (errors) {
            errors[i] = 0;
        }
    }
}

int IBModBUSInterface::readDriveRegister(int reg) {
    // With base 100, register 100 gives 0 and 101 is passed on.
    return reg > baseNumber && next ? next->readDriveRegister(reg) : 0;
}
