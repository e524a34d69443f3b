// IBMelSecNet: 24 extra I/O numbers, 200 to 223, that live in a PLC reached over the computer link
// (drivers/melsec_link.h).
//
// Each number is mapped to one device of one station: reading it as a digital input reads the
// device bit, writing it as a digital output writes the bit, and the analog operations read and
// write the device as a 16-bit word. Every other number, the fault queries and the calls that
// concern the whole chain go on to the next driver; the driver has no axes of its own.
//
// A failed request sets commError, which stays set (reads answering 0 meanwhile) until clearError or
// reset; requests are still tried while it is set. One recursive lock keeps each request and its
// reply whole on the line when several threads call.
#pragma once

#include "drivers/io_only_driver.h"
#include "drivers/melsec_link.h"

#include <array>
#include <atomic>
#include <mutex>
#include <string>

// The PLC device behind one I/O number.
struct MelsecAddress {
    int station = 0;
    char device[6] = "X0000";  // device name, at most five characters
    // The bit last read or written, answered by a cached output read.
    std::atomic<int> state{0};
};

class IBMelSecNet : public IBIoOnlyDriver {
  public:
    static constexpr unsigned kFirstIo = 200;
    static constexpr unsigned kIoCount = 24;
    // The map texts in the preferences lie this many characters apart.
    static constexpr size_t kAddressTextStride = 40;

    // Opens the port at once; commError tells whether that worked.
    IBMelSecNet(const char* deviceName, int baudRate);
    ~IBMelSecNet() override;

    // Reads the kIoCount map texts ("station:device", such as "3:M0100") that start kAddressTextStride
    // characters apart. A text without both fields is logged and keeps what could be read of it.
    void loadAddressMap(const char* texts);

    const char* getName() const override { return "ModBUS Serial BUS"; }
    void reset() override;
    bool checkHardware() override;
    bool pollError(bool full) override;
    const char* getErrorText() override;
    void clearError() override;
    bool readInput(unsigned n, int* queueLevel) override;
    int readAnalogInput(unsigned n) override;
    void writeAnalogOutput(unsigned n, int value) override;
    void writeOutput(unsigned n, bool on) override;
    bool readOutput(unsigned n, bool cached) override;
    void enableDrives(bool on) override;
    bool isReady() override;
    void serialOut(unsigned card, int bitCount, const unsigned char* bits) override;
    int getNumInputs() const override { return int(kIoCount); }
    int getNumOutputs() const override { return int(kIoCount); }
    void readPositions(int count, int* positions, int* errors, bool chained) override;
    int readDriveRegister(int reg) override;

    std::recursive_mutex lock;  // held for each request and its reply
    MelsecPort port;            // empty when closed
    int baudRate;               // 19200, or anything else for 9600
    std::string deviceName;
    std::atomic<bool> commError{false};
    std::array<MelsecAddress, kIoCount> addressMap;

  private:
    static bool owns(unsigned n) { return n >= kFirstIo && n - kFirstIo < kIoCount; }
    MelsecAddress& addressOf(unsigned n) { return addressMap[n - kFirstIo]; }
    // The PC type of the station of the first map entry was read.
    bool pcTypeAnswered();
    // A failed request sets commError; a successful one leaves it as it was.
    void noteOutcome(bool succeeded);
};
