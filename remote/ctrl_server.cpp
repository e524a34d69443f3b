// The command server's sockets: the listener, the poll loop, receiving lines, queueing replies and
// closing connections. Commands themselves are in ctrl_dispatch.cpp.
#include "remote/ctrl_server.h"

#include "config/qorcontrol_prefs.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/program_log.h"
#include "platform/program_version.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>
#include <cerrno>
#include <cstdarg>
#include <cstring>

std::atomic<CtrlServer*> g_command_server{nullptr};

const char kCtrlMakerLine[] = "Vantrel CNC command server";

namespace {

constexpr int kListenBacklog = 32;
constexpr int kPollIntervalMs = 50;
constexpr size_t kReceiveChunk = 65536;

// The C library's error printer, into the program log.
void ctrlReportError(const char* what) {
    fprintf(g_log_file, "%s: %s\n", what, strerror(errno));
}

// A request of a web client is taken whole: held from "POST" to its closing brace.
bool ctrlIsPost(const char* text, size_t length) {
    return length >= 4 && strncasecmp(text, "POST", 4) == 0;
}

bool ctrlPostComplete(const char* text, size_t length) {
    return text[length - 1] == '}' || (length >= 2 && text[length - 2] == '}' && text[length - 1] == '\n');
}

// Copies a zero-terminated text, cut to fit, and zeroes the rest of the field: the constant-time
// password compare reads every byte of it.
template <size_t N>
void ctrlCopyText(char (&to)[N], const char* from) {
    memset(to, 0, N);
    memcpy(to, from, strnlen(from, N - 1));
}

}  // namespace

CtrlServer::CtrlServer(int port, const char* bindAddress) : line_(kReceiveBufferSize + 1) {
    if (!openListener(port, bindAddress)) {
        stop_ = true;
        return;
    }
    if (currentPrefs()) {
        loadUsers(*currentPrefs());
    }
    openLog();
}

CtrlServer::~CtrlServer() {
    if (log_) {
        fclose(log_);
    }
    if (listener_ >= 0) {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
    }
    for (std::unique_ptr<CtrlConnection>& connection : connections_) {
        if (connection && connection->socket >= 0) {
            shutdown(connection->socket, SHUT_RDWR);
            close(connection->socket);
        }
    }
}

bool CtrlServer::openListener(int port, const char* bindAddress) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        ctrlReportError("socket");
        return false;
    }
    const int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool anyAddress = !bindAddress || strcmp(bindAddress, "*") == 0;
    if (!anyAddress && inet_pton(AF_INET, bindAddress, &address.sin_addr) != 1) {
        errno = EINVAL;
        ctrlReportError("bind");
        return false;
    }
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
        ctrlReportError("bind");
        return false;
    }
    if (listen(listener_, kListenBacklog) < 0) {
        ctrlReportError("listen");
        return false;
    }
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    return true;
}

void CtrlServer::loadUsers(const QorControlPrefs& prefs) {
    for (int i = 0; i < kAccounts; ++i) {
        ctrlCopyText(accounts_[i].user, prefs.server_username_a[i]);
        ctrlCopyText(accounts_[i].password, prefs.server_password_a[i]);
    }
    ctrlCopyText(allow_addr_, prefs.server_allow_addr);
    ctrlCopyText(allow_mask_, prefs.server_allow_mask);
    ctrlCopyText(deny_addr_, prefs.server_deny_addr);
    ctrlCopyText(deny_mask_, prefs.server_deny_mask);
    allow_first_ = prefs.server_allow_first;
    log_requests_ = prefs.server_log_requests;
    log_path_ = log_requests_ ? prefs.server_logfile : "";
}

void CtrlServer::openLog() {
    if (!log_path_.empty()) {
        log_ = fopen(platform::mapPath(log_path_).c_str(), "a");
    }
    if (!log_) {
        log_requests_ = false;
    }
}

void CtrlServer::logLine(const char* format, ...) {
    if (!log_) {
        return;
    }
    va_list args;
    va_start(args, format);
    vfprintf(log_, format, args);
    va_end(args);
    fflush(log_);
}

int64_t CtrlServer::nowMs() const {
    platform::Clock& clock = platform::currentClock();
    return int64_t(double(clock.now()) * 1000 / clock.rate());
}

void CtrlServer::run() {
    logLine("\nMain loop port=%d inetsock=%d\n", port_, listener_);
    while (!stop_) {
        pollOnce();
    }
    logLine("End of Main loop\n");
}

// One pass: wait up to 50 ms, accept, serve every ready connection, then drop the connections that
// were closed meanwhile and those that did not log in in time.
void CtrlServer::pollOnce() {
    pollfd fds[kMaxConnections + 1];
    int slotOf[kMaxConnections + 1];
    int count = 0;
    bool room = false;
    for (const std::unique_ptr<CtrlConnection>& connection : connections_) {
        room = room || !connection;
    }
    if (room) {  // while all slots are taken, clients wait in the listen queue
        fds[count] = {listener_, POLLIN, 0};
        slotOf[count++] = -1;
    }
    for (int slot = 0; slot < kMaxConnections; ++slot) {
        const CtrlConnection* connection = connections_[slot].get();
        if (connection && connection->socket >= 0) {
            const short events = POLLIN | (connection->output.empty() ? 0 : POLLOUT);
            fds[count] = {connection->socket, events, 0};
            slotOf[count++] = slot;
        }
    }
    const int ready = poll(fds, nfds_t(count), kPollIntervalMs);
    if (stop_) {
        return;
    }
    if (ready < 0 && errno != EINTR) {
        ctrlReportError("poll");
        stop_ = true;
    }
    for (int i = 0; ready > 0 && i < count; ++i) {
        if (slotOf[i] < 0 && (fds[i].revents & (POLLERR | POLLNVAL))) {
            stop_ = true;
        } else if (slotOf[i] < 0 && (fds[i].revents & POLLIN)) {
            acceptConnection();
        } else if (slotOf[i] >= 0 && fds[i].revents) {
            serveSlot(slotOf[i], fds[i].revents);
        }
    }
    closeSilentLogins();
    freeClosedSlots();
}

void CtrlServer::serveSlot(int slot, short events) {
    CtrlConnection* connection = connections_[slot].get();
    if (connection->socket >= 0 && (events & POLLOUT)) {
        flush(*connection);
    }
    if (connection->socket >= 0 && (events & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
        receive(*connection);
    }
}

CtrlConnection* CtrlServer::acceptConnection() {
    int slot = 0;
    while (slot < kMaxConnections && connections_[slot]) {
        ++slot;
    }
    if (slot == kMaxConnections) {
        return nullptr;
    }
    auto connection = std::make_unique<CtrlConnection>();
    socklen_t length = sizeof connection->peer;
    connection->socket = accept4(listener_, reinterpret_cast<sockaddr*>(&connection->peer), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&connection->peer.sin_addr);
    logLine("New connection from addr %d.%d.%d.%d:%d sock%d\n", bytes[0], bytes[1], bytes[2], bytes[3],
            ntohs(connection->peer.sin_port), connection->socket);
    if (connection->socket < 0) {
        return nullptr;
    }
    const int on = 1;  // replies are whole lines: no reason to hold one back for the next
    setsockopt(connection->socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    connection->accepted_ms = nowMs();
    connections_[slot] = std::move(connection);
    CtrlConnection& accepted = *connections_[slot];
    if (!checkPeerAddress(accepted.peer.sin_addr)) {
        closeConnection(accepted.socket);
        return nullptr;
    }
    reply(accepted, "Welcome to qorcontrol version %s", kProgramVersion);
    reply(accepted, "%s", kCtrlMakerLine);
    return &accepted;
}

namespace {

// Whether peer agrees with the rule's address in every bit of its mask; a rule that is no dotted
// IPv4 address sets *valid to false.
bool ctrlRuleMatches(in_addr peer, const char* address, const char* mask, bool* valid) {
    in_addr ruleAddress{};
    in_addr ruleMask{};
    if (inet_pton(AF_INET, address, &ruleAddress) != 1 || inet_pton(AF_INET, mask, &ruleMask) != 1) {
        *valid = false;
        return false;
    }
    return ((peer.s_addr ^ ruleAddress.s_addr) & ruleMask.s_addr) == 0;
}

}  // namespace

bool CtrlServer::checkPeerAddress(in_addr peer) const {
    bool valid = true;
    const bool allowed = ctrlRuleMatches(peer, allow_addr_, allow_mask_, &valid);
    const bool denied = ctrlRuleMatches(peer, deny_addr_, deny_mask_, &valid);
    if (!valid) {
        return false;  // a rule nobody can read admits nobody
    }
    return allow_first_ ? !denied || allowed : allowed && !denied;
}

void CtrlServer::receive(CtrlConnection& connection) {
    const bool lineStart = connection.input.empty();
    char chunk[kReceiveChunk];
    const ssize_t received = recv(connection.socket, chunk, sizeof chunk, 0);
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return;
    }
    if (received <= 0) {  // end of stream, or an error on this connection alone
        closeConnection(connection.socket);
        return;
    }
    connection.input.append(chunk, size_t(received));
    handleInput(connection, lineStart && received <= 2);
}

// Handles every whole line of the connection's input in order. A line ends at LF, with or without CR
// before it; a "POST" request ends at its closing brace; a first receive of one or two bytes is a
// line of its own, as clients typing by hand expect.
void CtrlServer::handleInput(CtrlConnection& connection, bool shortFirstReceive) {
    size_t begin = 0;
    while (connection.socket >= 0 && begin < connection.input.size()) {
        const char* rest = connection.input.data() + begin;
        const size_t restLength = connection.input.size() - begin;
        if (ctrlIsPost(rest, restLength)) {
            if (ctrlPostComplete(rest, restLength)) {
                dispatchCopy(connection, rest, restLength);
                begin = connection.input.size();
            }
            break;
        }
        const size_t end = connection.input.find('\n', begin);
        if (end == std::string::npos) {
            if (shortFirstReceive) {
                dispatchCopy(connection, rest, restLength);
                begin = connection.input.size();
            }
            break;
        }
        size_t length = end - begin;
        length -= length > 0 && rest[length - 1] == '\r' ? 1 : 0;
        dispatchCopy(connection, rest, length);
        begin = end + 1;
    }
    if (connection.socket < 0) {
        return;
    }
    connection.input.erase(0, begin);
    if (connection.input.size() >= kReceiveBufferSize) {
        closeConnection(connection.socket);  // a line longer than the receive buffer
    }
}

void CtrlServer::dispatchCopy(CtrlConnection& connection, const char* begin, size_t length) {
    if (length >= kReceiveBufferSize) {
        closeConnection(connection.socket);
        return;
    }
    memcpy(line_.data(), begin, length);
    line_[length] = '\0';
    dispatch(connection, line_.data());
}

void CtrlServer::queue(CtrlConnection& connection, const char* text, size_t length) {
    if (connection.socket < 0) {
        return;
    }
    connection.output.append(text, length);
    flush(connection);
    if (connection.socket >= 0 && connection.output.size() > kMaxQueuedOutput) {
        closeConnection(connection.socket);  // a client that does not read its replies
    }
}

void CtrlServer::flush(CtrlConnection& connection) {
    size_t sent = 0;
    while (sent < connection.output.size()) {
        const ssize_t n = send(connection.socket, connection.output.data() + sent,
                               connection.output.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        if (n < 0) {
            closeConnection(connection.socket);
            return;
        }
        sent += size_t(n);
    }
    connection.output.erase(0, sent);
}

void CtrlServer::closeConnection(int socket) {
    for (std::unique_ptr<CtrlConnection>& connection : connections_) {
        if (!connection || socket < 0 || connection->socket != socket) {
            continue;
        }
        logLine("Close connection for user %d\n", connection->user_index);
        if (lock_holder_ == connection.get()) {
            lock_holder_ = nullptr;
        }
        shutdown(socket, SHUT_RDWR);
        close(socket);
        connection->socket = -1;
    }
}

void CtrlServer::closeSilentLogins() {
    const int64_t now = nowMs();
    for (std::unique_ptr<CtrlConnection>& connection : connections_) {
        if (connection && connection->socket >= 0 && !connection->logged_in_once &&
            now - connection->accepted_ms >= kLoginTimeMs) {
            closeConnection(connection->socket);
        }
    }
}

void CtrlServer::freeClosedSlots() {
    for (std::unique_ptr<CtrlConnection>& connection : connections_) {
        if (connection && connection->socket < 0) {
            connection.reset();
        }
    }
}
