// IBModBUSInterface: eight extra inputs and eight extra outputs on Modbus devices, RTU on a serial
// port or TCP when the device name is a dotted IPv4 address.
//
// Inputs are baseNumber .. baseNumber + 7, outputs baseNumber + 8 .. baseNumber + 15; each is mapped
// to a slave, an address, bit or register, and the values that mean on and off. Every other number
// goes to the next driver. The driver also offers direct reads and writes by slave and address (for
// the soft PLC and the program's bus actions, through g_modbus_driver) and shifts bit strings out to
// a series of coils or registers (serialOut).
//
// Every exchange is tried up to six times. A failed one makes commError sticky: mapped inputs then
// read false until clearError or reset, even when later reads succeed, so the controller sees a
// fault rather than a flickering input.
#pragma once

#include "drivers/io_only_driver.h"
#include "drivers/modbus_address.h"
#include "drivers/modbus_transport.h"

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class IBModBUSInterface : public IBIoOnlyDriver {
  public:
    static constexpr int kPoints = 8;                // inputs, and outputs
    static constexpr int kMinBaseNumber = 100;       // the lowest first I/O number
    static constexpr int kMaxSerialOutGroup = 1024;  // bits; also the default group size
    static constexpr int kSerialOutRegisters = 64;   // registers written by one register-mode serial-out
    static constexpr int kAttempts = 6;              // one attempt and five repeats per exchange
    static constexpr int kTextStride = 40;           // characters between two map texts

    // Opens the link (a failure leaves commError set and the driver not ready).
    IBModBUSInterface(const char* deviceName, int baudRate, int baseNumber);
    ~IBModBUSInterface() override;

    // Eight input texts, then eight output texts, kTextStride characters apart in each block. A text
    // that does not parse is logged and its entry keeps what parsing left.
    void loadAddressMaps(const char* inputTexts, const char* outputTexts);

    // Direct operations, by slave and address, independent of the maps; each answers the transport
    // result (> 0 success). The multiple ones answer 0 without traffic for a slave above 255, a count
    // outside 1 .. 32 or no values; the single ones -1 without a link, and the reads the value read
    // or, when no reply answered them, a negative result (never a value).
    int readDirectMultipleInputs(int slave, int address, int count, unsigned* values);
    int readDirectMultipleRegisters(int slave, int address, int count, unsigned* values);
    int writeDirectMultipleCoils(int slave, int address, int count, const int* values);
    int writeDirectMultipleRegisters(int slave, int address, int count, const int* values);
    int readDirectInput(int slave, int address);
    int readDirectRegister(int slave, int address);
    int writeDirectCoil(int slave, int address, int value);
    int writeDirectRegister(int slave, int address, int value);

    const char* getName() const override { return "ModBUS Serial BUS"; }
    void reset() override;
    bool checkHardware() override { return !commError; }
    bool pollError(bool full) override;
    const char* getErrorText() override;
    void clearError() override;
    bool readInput(unsigned n, int* queueLevel) override;
    int readAnalogInput(unsigned n) override;
    void writeAnalogOutput(unsigned n, int value) override;
    void writeOutput(unsigned n, bool on) override;
    bool readOutput(unsigned n, bool cached) override;
    void enableDrives(bool on) override;
    bool isReady() override { return !commError; }
    void serialOut(unsigned channel, int bitCount, const unsigned char* bits) override;
    int getNumInputs() const override { return kPoints; }
    int getNumOutputs() const override { return kPoints; }
    void readPositions(int count, int* positions, int* errors, bool chained) override;
    int readDriveRegister(int reg) override;

    std::recursive_mutex lock;   // serialises the link's requests
    ModbusLink* link = nullptr;  // owned; nullptr while closed
    int baudRate;
    int baseNumber;
    std::string deviceName;
    std::atomic<bool> commError{false};
    std::array<ModbusAddress, kPoints> inputMap;            // inputs baseNumber .. + 7
    std::array<ModbusAddress, kPoints> outputMap;           // outputs baseNumber + 8 .. + 15
    std::array<std::atomic<bool>, kPoints> outputStates{};  // the state last written to each output
    int serialOutLength = 0;
    std::vector<unsigned char> serialOutBits;              // the bits of the last bit-mode serial-out
    std::array<int, kSerialOutRegisters> lastRegisters{};  // values of the last register-mode serial-out
    unsigned serialOutGroup;                               // bits per output point, 1 .. 1024

  private:
    int inputIndex(unsigned n) const;   // 0 .. 7 for an input of this driver, else -1
    int outputIndex(unsigned n) const;  // 0 .. 7 for an output of this driver, else -1
    // The slot writes at a given point, so that a serial-out can shift a point's address without
    // touching the map that other threads read.
    void writePoint(unsigned n, const ModbusAddress& point, int value);
    void switchPoint(unsigned n, const ModbusAddress& point, bool on);
    // The two serial-out modes; false when a write failed.
    bool serialOutRegisters(unsigned channel, int bitCount, const unsigned char* bits, bool force);
    bool serialOutCoils(unsigned channel, int bitCount, const unsigned char* bits);
    // Runs one exchange up to kAttempts times while it answers 0 or less; its last result.
    static int withRetries(const std::function<int()>& exchange);
    // A direct operation's exchange: its attempts under the lock, and its log line when all failed.
    int directExchange(const char* operation, int slave, int address, const std::function<int()>& exchange);
    // The single direct operations: -1 without a link.
    int directSingle(const char* operation, int slave, int address, const std::function<int()>& exchange);
};

// The last constructed Modbus driver; nullptr when none lives.
extern std::atomic<IBModBUSInterface*> g_modbus_driver;
// A serial-out is running in some thread; a second one returns without writing.
extern std::atomic<bool> g_modbus_serial_out_busy;
