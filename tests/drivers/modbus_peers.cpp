#include "tests/drivers/modbus_peers.h"

#include "drivers/modbus_transport.h"
#include "platform/program_log.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace modbustest {

namespace {

constexpr int kServeWaitMs = 50;

bool readable(int descriptor, int timeoutMs) {
    pollfd waiting{descriptor, POLLIN, 0};
    return poll(&waiting, 1, timeoutMs) > 0;
}

}  // namespace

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
    int listener = modbus_tcp_listen(context_, 1);
    thread_ = std::thread([this, listener] { serveTcp(listener); });
}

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
    if (length <= 0) {
        return length == 0 || rtu_;
    }
    int offset = modbus_get_header_length(context_);
    std::lock_guard<std::mutex> held(mutex_);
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
    std::vector<uint8_t> data(count);
    size_t got = 0;
    while (got < count && readable(socket, timeoutMs)) {
        ssize_t n = recv(socket, data.data() + got, count - got, 0);
        if (n <= 0) {
            break;
        }
        got += size_t(n);
    }
    data.resize(got);
    return data;
}

bool sendAll(int socket, const std::vector<uint8_t>& data) {
    return send(socket, data.data(), data.size(), MSG_NOSIGNAL) == ssize_t(data.size());
}

LogCapture::LogCapture() : file_(fopen(dir_.file("qorcontrol.log").c_str(), "w")), previous_(g_log_file) {
    g_log_file = file_;
}

LogCapture::~LogCapture() {
    g_log_file = previous_;
    fclose(file_);
}

std::string LogCapture::text() {
    fflush(file_);
    return testsupport::readFile(dir_.file("qorcontrol.log")).substr(forgotten_);
}

void LogCapture::forget() {
    forgotten_ += text().size();
}

}  // namespace modbustest
