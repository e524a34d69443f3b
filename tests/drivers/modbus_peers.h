// Peers for the Modbus tests: libmodbus's server on a thread (TCP on port 502 of a loopback address
// of the test's own, or RTU on the master of a pty pair), a scripted device for what a real server
// never sends, raw loopback sockets, and the program log captured in a file.
#pragma once

#include "tests/support/temp_dir.h"
#include "tests/support/watchdog.h"

#include <modbus.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace modbustest {

// The driver's eight map texts, 40 characters apart; entries not given keep the preferences'
// default "1: n".
std::string mapTexts(const std::map<int, std::string>& given);

// Bytes written as hex pairs, "01 03 00 00"; blanks are ignored.
std::vector<uint8_t> bytes(const std::string& hex);
std::string hex(const std::vector<uint8_t>& data);
// The frame with its CRC appended, as an RTU device sends it.
std::vector<uint8_t> withCrc(std::vector<uint8_t> frame);

// One request the server received: its function code and its 1-based address.
struct ServedRequest {
    int function;
    int address;
    bool operator==(const ServedRequest& other) const {
        return function == other.function && address == other.address;
    }
};

// libmodbus's server with 500 of each kind of point, answering until destroyed.
class ModbusServer {
  public:
    static constexpr int kPoints = 500;

    // TCP on address:502.
    explicit ModbusServer(const std::string& address);
    // RTU as the given slave on an open descriptor (the master of a pty pair), which stays open.
    ModbusServer(int descriptor, int slave);
    ~ModbusServer();
    ModbusServer(const ModbusServer&) = delete;
    ModbusServer& operator=(const ModbusServer&) = delete;

    // The mapping by 1-based address, as the driver names the points.
    int holdingRegister(int address);
    bool coil(int address);
    void setHoldingRegister(int address, int value);
    void setDiscreteInput(int address, bool on);
    std::vector<ServedRequest> requests();

  private:
    void serveTcp(int listener);
    void serveRtu();
    // Answers one request when one arrives within a short wait; false when the line closed.
    bool serveOne(int descriptor);

    modbus_t* context_ = nullptr;
    modbus_mapping_t* mapping_ = nullptr;
    std::mutex mutex_;  // guards the mapping and the request list
    std::vector<ServedRequest> requests_;
    std::atomic<bool> stop_{false};
    bool rtu_ = false;
    std::thread thread_;
};

// One request as a scripted device read it.
struct DeviceRequest {
    bool tcp = false;
    std::vector<uint8_t> bytes;  // as it came over the line
    std::vector<uint8_t> pdu;    // unit address first, without the MBAP header or the CRC
    unsigned transaction = 0;    // TCP
    unsigned function() const { return pdu.size() > 1 ? pdu[1] : 0; }
    // A reply's PDU as this line carries it: with its CRC, or behind an MBAP header with this
    // request's transaction plus shift.
    std::vector<uint8_t> framed(const std::vector<uint8_t>& replyPdu, int transactionShift = 0) const;
};

// Bytes a scripted device writes, after a pause.
struct DevicePiece {
    std::vector<uint8_t> bytes;
    int pauseMs = 0;
};
using DeviceReply = std::function<std::vector<DevicePiece>(const DeviceRequest&)>;

// The PDU a sound device answers with, from its points (1-based address to value; a discrete input
// is on when its value is not 0): the bits or registers asked for, or the echo of a write.
std::vector<uint8_t> soundPdu(const DeviceRequest& request, const std::map<int, unsigned>& points);

// A device of the test's own at the far end of an RTU line (the master of a pty pair, which stays
// open) or of an accepted TCP connection (which it closes): it reads each request whole and writes
// what the next reply of its script makes of it; with the script used up it stays silent.
class ScriptedDevice {
  public:
    ScriptedDevice(int descriptor, bool tcp);
    ~ScriptedDevice();
    ScriptedDevice(const ScriptedDevice&) = delete;
    ScriptedDevice& operator=(const ScriptedDevice&) = delete;

    void queue(const DeviceReply& reply, int times = 1);
    // The requests read so far; waits up to timeoutMs for at least count of them.
    std::vector<DeviceRequest> requests(size_t count = 0, int timeoutMs = testsupport::kWatchdogMs);
    // Stops answering; a TCP connection is closed.
    void hangUp();

  private:
    void serve();
    bool readRequest(DeviceRequest& request);
    void write(const std::vector<uint8_t>& bytes);

    int descriptor_;
    bool tcp_;
    std::mutex mutex_;  // guards the script and the requests
    std::deque<DeviceReply> script_;
    std::vector<DeviceRequest> requests_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A listening TCP socket on address:502; backlog as listen() takes it.
int listenOn(const std::string& address, int backlog = 4);
// The next connection of a listener, waiting at most timeoutMs; -1 when none came.
int acceptOne(int listener, int timeoutMs = 2000);
// Up to count bytes a connected socket received, waiting at most timeoutMs for each part.
std::vector<uint8_t> receive(int socket, size_t count, int timeoutMs = 2000);
bool sendAll(int socket, const std::vector<uint8_t>& data);

// Points g_log_file at a file of its own until destroyed.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    // What was logged since the capture began or since the last forget().
    std::string text();
    void forget();

  private:
    testsupport::TempDir dir_;
    size_t forgotten_ = 0;
    FILE* file_;
    FILE* previous_;
};

}  // namespace modbustest
