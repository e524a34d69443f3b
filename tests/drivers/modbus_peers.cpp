/*
 * Plays the other end of a Modbus link for the driver's tests, either with libmodbus's own server
 * or with a device that follows a script. Each peer runs one thread that waits for requests in
 * short polls, so that it notices the stop flag, and records each request before it replies. A
 * mutex guards what the test's thread shares with it. Point addresses count from 1, one more than
 * on the wire, and a request's pdu begins with the slave number. The other helpers convert frames,
 * open sockets and redirect the program's log into a temporary file.
 */
#include "tests/drivers/modbus_peers.h"

#include "drivers/modbus_driver.h"
#include "drivers/modbus_transport.h"
#include "platform/program_log.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace modbustest {

namespace {

constexpr int kServeWaitMs = 50;
// A scripted device takes a request on a serial line as whole once the line has been quiet this
// long; on TCP each part of a request may take kPartWaitMs (the master sends it whole).
constexpr int kRequestQuietMs = 10;
constexpr int kPartWaitMs = testsupport::kWatchdogMs;
// The transaction, the protocol and the length, two bytes each; the unit number that follows is
// counted in the length and so is read as part of the pdu.
constexpr size_t kMbapLength = 6;
constexpr size_t kCrcLength = 2;

bool readable(int descriptor, int timeoutMs) {
    pollfd waiting{descriptor, POLLIN, 0};
    return poll(&waiting, 1, timeoutMs) > 0;
}

// Up to count bytes from any descriptor (a pty or a socket), waiting at most timeoutMs for each
// part; fewer when the line went quiet or was closed.
std::vector<uint8_t> readUpTo(int descriptor, size_t count, int timeoutMs) {
    std::vector<uint8_t> data(count);
    size_t got = 0;
    while (got < count && readable(descriptor, timeoutMs)) {
        ssize_t n = read(descriptor, data.data() + got, count - got);
        // Zero means a closed socket, a negative result an error, such as a pty whose other end is
        // gone; either way the bytes read so far are kept.
        if (n <= 0) {
            break;
        }
        got += size_t(n);
    }
    data.resize(got);
    return data;
}

}  // namespace

// Each entry takes exactly kTextStride bytes, filled up with zeros or cut, so entry i is found by
// its offset; entry 4, if not given, becomes "1: 5".
std::string mapTexts(const std::map<int, std::string>& given) {
    std::string block;
    for (int i = 0; i < IBModBUSInterface::kPoints; ++i) {
        auto found = given.find(i);
        std::string text = found != given.end() ? found->second : "1: " + std::to_string(i + 1);
        text.resize(IBModBUSInterface::kTextStride, '\0');
        block += text;
    }
    return block;
}

std::vector<uint8_t> bytes(const std::string& hexText) {
    std::vector<uint8_t> data;
    std::string digits;
    for (char c : hexText) {
        if (c != ' ') {
            digits += c;
        }
    }
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        data.push_back(uint8_t(strtoul(digits.substr(i, 2).c_str(), nullptr, 16)));
    }
    return data;
}

std::string hex(const std::vector<uint8_t>& data) {
    std::string text;
    char pair[4];
    for (uint8_t byte : data) {
        snprintf(pair, sizeof pair, "%02X", byte);
        text += (text.empty() ? "" : " ") + std::string(pair);
    }
    return text;
}

std::vector<uint8_t> withCrc(std::vector<uint8_t> frame) {
    modbusAppendCrc(frame);
    return frame;
}

ModbusServer::ModbusServer(const std::string& address)
    : context_(modbus_new_tcp(address.c_str(), kModbusTcpPort)),
      mapping_(modbus_mapping_new(kPoints, kPoints, kPoints, kPoints)) {
    // Listening starts here, not in the thread, so a client can connect as soon as the constructor
    // returns.
    int listener = modbus_tcp_listen(context_, 1);
    thread_ = std::thread([this, listener] { serveTcp(listener); });
}

// /dev/null is never opened: modbus_set_socket puts the given descriptor in place of a connection.
// The slave number makes libmodbus pass over requests to other slaves.
ModbusServer::ModbusServer(int descriptor, int slave)
    : context_(modbus_new_rtu("/dev/null", 9600, 'N', 8, 1)),
      mapping_(modbus_mapping_new(kPoints, kPoints, kPoints, kPoints)),
      rtu_(true) {
    modbus_set_slave(context_, slave);
    modbus_set_socket(context_, descriptor);
    thread_ = std::thread([this] { serveRtu(); });
}

ModbusServer::~ModbusServer() {
    stop_ = true;
    // The join must come before the frees, since the thread uses the context and the mapping.
    thread_.join();
    if (rtu_) {
        // The descriptor belongs to the pty pair; libmodbus must not close it.
        modbus_set_socket(context_, -1);
    }
    modbus_close(context_);
    modbus_free(context_);
    modbus_mapping_free(mapping_);
}

void ModbusServer::serveTcp(int listener) {
    while (!stop_) {
        if (!readable(listener, kServeWaitMs)) {
            continue;
        }
        int connection = modbus_tcp_accept(context_, &listener);
        while (connection >= 0 && !stop_ && serveOne(connection)) {
        }
        modbus_close(context_);
    }
    close(listener);
}

void ModbusServer::serveRtu() {
    while (!stop_) {
        serveOne(modbus_get_socket(context_));
    }
}

bool ModbusServer::serveOne(int descriptor) {
    if (!readable(descriptor, kServeWaitMs)) {
        return true;
    }
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    int length = modbus_receive(context_, query);
    // 0 is a request for another slave. A negative result ends a TCP connection, but a serial line
    // stays in service.
    if (length <= 0) {
        return length == 0 || rtu_;
    }
    int offset = modbus_get_header_length(context_);
    std::lock_guard<std::mutex> held(mutex_);
    // The address bytes come high byte first and count from 0: 00 27 becomes 40. Recording comes
    // before the reply, so a test that has its answer also finds the request in requests().
    requests_.push_back({query[offset], query[offset + 1] * 256 + query[offset + 2] + 1});
    modbus_reply(context_, query, length, mapping_);
    return true;
}

int ModbusServer::holdingRegister(int address) {
    std::lock_guard<std::mutex> held(mutex_);
    return mapping_->tab_registers[address - 1];
}

bool ModbusServer::coil(int address) {
    std::lock_guard<std::mutex> held(mutex_);
    return mapping_->tab_bits[address - 1] != 0;
}

void ModbusServer::setHoldingRegister(int address, int value) {
    std::lock_guard<std::mutex> held(mutex_);
    mapping_->tab_registers[address - 1] = uint16_t(value);
}

void ModbusServer::setDiscreteInput(int address, bool on) {
    std::lock_guard<std::mutex> held(mutex_);
    mapping_->tab_input_bits[address - 1] = on ? 1 : 0;
}

std::vector<ServedRequest> ModbusServer::requests() {
    std::lock_guard<std::mutex> held(mutex_);
    return requests_;
}

std::vector<uint8_t> DeviceRequest::framed(const std::vector<uint8_t>& replyPdu, int transactionShift) const {
    if (!tcp) {
        return withCrc(replyPdu);
    }
    // A shift of 1, say, gives a reply whose transaction does not match the request; the mask
    // wraps 0xFFFF plus 1 to 0.
    unsigned id = (transaction + unsigned(transactionShift)) & 0xFFFF;
    std::vector<uint8_t> frame = {uint8_t(id >> 8),        uint8_t(id), 0, 0, uint8_t(replyPdu.size() >> 8),
                                  uint8_t(replyPdu.size())};
    frame.insert(frame.end(), replyPdu.begin(), replyPdu.end());
    return frame;
}

// Builds the reply of a working device, with 0 for points not listed. Requests other than
// functions 2 and 3 get their first six bytes back, which is how Modbus confirms coil and register
// writes. The pdu must hold at least six bytes.
std::vector<uint8_t> soundPdu(const DeviceRequest& request, const std::map<int, unsigned>& points) {
    const std::vector<uint8_t>& q = request.pdu;
    const unsigned function = request.function();
    if (function != 2 && function != 3) {
        return {q.begin(), q.begin() + 6};
    }
    const int address = q[2] * 256 + q[3] + 1;
    const int count = q[4] * 256 + q[5];
    auto valueAt = [&points](int a) {
        auto found = points.find(a);
        return found != points.end() ? found->second : 0u;
    };
    // The byte count is left at 0 until the data is in; three registers make it 6.
    std::vector<uint8_t> pdu = {q[0], uint8_t(function), 0};
    for (int i = 0; i < count; ++i) {
        if (function == 3) {
            pdu.push_back(uint8_t(valueAt(address + i) >> 8));
            pdu.push_back(uint8_t(valueAt(address + i)));
        } else {
            // Inputs are packed eight to a byte, lowest bit first, so 10 inputs take 2 bytes.
            if (i % 8 == 0) {
                pdu.push_back(0);
            }
            pdu.back() |= uint8_t(valueAt(address + i) != 0 ? 1 << (i % 8) : 0);
        }
    }
    pdu[2] = uint8_t(pdu.size() - 3);
    return pdu;
}

// The thread starts inside the initialiser list, so the members that serve() uses must be
// initialised before thread_.
ScriptedDevice::ScriptedDevice(int descriptor, bool tcp)
    : descriptor_(descriptor), tcp_(tcp), thread_([this] { serve(); }) {}

ScriptedDevice::~ScriptedDevice() {
    hangUp();
}

// Each request uses up one queued reply; with the queue empty, requests are recorded but left
// unanswered.
void ScriptedDevice::queue(const DeviceReply& reply, int times) {
    std::lock_guard<std::mutex> held(mutex_);
    script_.insert(script_.end(), size_t(times), reply);
}

std::vector<DeviceRequest> ScriptedDevice::requests(size_t count, int timeoutMs) {
    for (int waited = 0;; waited += kRequestQuietMs) {
        {
            std::lock_guard<std::mutex> held(mutex_);
            if (requests_.size() >= count || waited >= timeoutMs) {
                return requests_;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kRequestQuietMs));
    }
}

// A second call does nothing, so the destructor may follow an explicit hang-up. Closing comes
// after the join, so the thread never uses a closed descriptor; a serial one stays open for its
// owner.
void ScriptedDevice::hangUp() {
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    if (tcp_ && descriptor_ >= 0) {
        close(descriptor_);
        descriptor_ = -1;
    }
}

void ScriptedDevice::serve() {
    while (!stop_) {
        DeviceRequest request;
        if (!readRequest(request)) {
            continue;
        }
        DeviceReply reply;
        {
            std::lock_guard<std::mutex> held(mutex_);
            requests_.push_back(request);
            if (!script_.empty()) {
                reply = script_.front();
                script_.pop_front();
            }
        }
        // The reply runs outside the lock, so its pauses do not hold up queue() or requests().
        for (const DevicePiece& piece : reply ? reply(request) : std::vector<DevicePiece>{}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(piece.pauseMs));
            write(piece.bytes);
        }
    }
}

bool ScriptedDevice::readRequest(DeviceRequest& request) {
    if (!readable(descriptor_, kServeWaitMs)) {
        return false;
    }
    request.tcp = tcp_;
    if (tcp_) {
        request.bytes = readUpTo(descriptor_, kMbapLength, kPartWaitMs);
        if (request.bytes.size() < kMbapLength) {
            stop_ = true;  // the connection was closed
            return false;
        }
        request.transaction = request.bytes[0] * 256u + request.bytes[1];
        request.pdu = readUpTo(descriptor_, request.bytes[4] * 256u + request.bytes[5], kPartWaitMs);
        request.bytes.insert(request.bytes.end(), request.pdu.begin(), request.pdu.end());
    } else {
        // A serial request has no length field, so silence ends it: 8 bytes come back after one
        // quiet wait, and a second, empty read ends the loop.
        for (std::vector<uint8_t> part; !(part = readUpTo(descriptor_, 256, kRequestQuietMs)).empty();) {
            request.bytes.insert(request.bytes.end(), part.begin(), part.end());
        }
        size_t withoutCrc = request.bytes.size() > kCrcLength ? request.bytes.size() - kCrcLength : 0;
        request.pdu.assign(request.bytes.begin(), request.bytes.begin() + long(withoutCrc));
    }
    // Shorter requests are dropped unrecorded, which lets soundPdu index up to q[5].
    return request.pdu.size() >= 6;
}

void ScriptedDevice::write(const std::vector<uint8_t>& bytes) {
    // MSG_NOSIGNAL turns a closed connection into an error instead of a SIGPIPE that would end the
    // test program; send works on sockets only, so a pty needs write.
    ssize_t written = tcp_ ? send(descriptor_, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                           : ::write(descriptor_, bytes.data(), bytes.size());
    (void)written;  // a master that went away is no concern of the device's
}

int listenOn(const std::string& address, int backlog) {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int reuse = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(kModbusTcpPort);
    inet_pton(AF_INET, address.c_str(), &local.sin_addr);
    if (bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        listen(listener, backlog) != 0) {
        close(listener);
        return -1;
    }
    return listener;
}

int acceptOne(int listener, int timeoutMs) {
    return readable(listener, timeoutMs) ? accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
}

std::vector<uint8_t> receive(int socket, size_t count, int timeoutMs) {
    return readUpTo(socket, count, timeoutMs);
}

bool sendAll(int socket, const std::vector<uint8_t>& data) {
    return send(socket, data.data(), data.size(), MSG_NOSIGNAL) == ssize_t(data.size());
}

LogCapture::LogCapture() : file_(fopen(dir_.file("qorcontrol.log").c_str(), "w")), previous_(g_log_file) {
    g_log_file = file_;
}

LogCapture::~LogCapture() {
    // The old log comes back before the file is closed, so g_log_file is not left pointing at a
    // closed file.
    g_log_file = previous_;
    fclose(file_);
}

std::string LogCapture::text() {
    fflush(file_);
    return testsupport::readFile(dir_.file("qorcontrol.log")).substr(forgotten_);
}

void LogCapture::forget() {
    // text() already starts at forgotten_, so adding its length moves the mark to the end of the
    // file.
    forgotten_ += text().size();
}

}  // namespace modbustest
