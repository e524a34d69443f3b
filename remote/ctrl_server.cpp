// The command server's sockets: the listener, the poll loop, receiving lines, queueing replies and
// closing connections. Commands themselves are in ctrl_dispatch.cpp.
#include "remote/ctrl_server.h"

#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/controller_use.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/program_log.h"
#include "platform/program_version.h"
#include "remote/ctrl_command_table.h"
#include "remote/remote_motion.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <thread>

std::atomic<CtrlServer*> g_command_server{nullptr};

const char kCtrlMakerLine[] = "Vantrel CNC command server";

namespace {

constexpr int kPollIntervalMs = 50;
constexpr size_t kReceiveChunk = 65536;
constexpr int kControllerWaitMs = 1;
// Rounds of one line from each connection in a pass; the replies of a pass go out together at its end.
constexpr int kRoundsPerPass = 64;
// A pass also ends once its replies make up this much, so a stop sent meanwhile is read soon: replies as
// long as the help's would otherwise make a pass of many milliseconds.
constexpr size_t kPassReplyBytes = 262144;
// And once it has lasted this long, however light its lines: a machine busy with other work stretches
// every one of them, and a stop waits for the next pass.
constexpr int64_t kPassMs = 10;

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

// Whether the peer has ended its stream with nothing left to read, or reset the connection.
bool ctrlPeerLeft(int socket) {
    char next = 0;
    const ssize_t n = recv(socket, &next, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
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
    const int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake >= 0) {  // shared with the threads of waiting commands, which may outlive the server
        wake_ = std::shared_ptr<const int>(new int(wake), [](const int* fd) {
            close(*fd);
            delete fd;
        });
    }
    if (!wake_ || !openListener(port, bindAddress)) {
        stop_ = true;
        return;
    }
    if (currentPrefs()) {
        loadUsers(*currentPrefs());
    }
    openLog();
}

CtrlServer::~CtrlServer() {
    endAllWorks();  // their threads go on alone and write to nothing of the server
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
    for (const std::unique_ptr<CtrlConnection>& newcomer : newcomers_) {
        close(newcomer->socket);
    }
    log_.reset();  // last: a log file that stalls keeps it up to a second, and the clients see the end first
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

// The file opens on the log's own thread: a pipe nobody reads yet, or a stalled disk, holds no start.
void CtrlServer::openLog() {
    if (!log_path_.empty()) {
        log_ = std::make_unique<CtrlRequestLog>(platform::mapPath(log_path_));
    }
    log_requests_ = log_ != nullptr;
}

void CtrlServer::logLine(const char* format, ...) {
    if (!log_) {
        return;
    }
    char text[kReplyBufferSize];  // the logged words are cut short (ctrlLogText), so every line fits
    va_list args;
    va_start(args, format);
    const int length = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    log_->write(std::string(text, std::min(size_t(std::max(length, 0)), sizeof text - 1)));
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
    // The caller replaces the controller next, which waits until no command holds it.
    endAllWorks();
    logLine("End of Main loop\n");
}

namespace {

// The reply of a waiting command ended before it ran, as its own end by a stop would answer; only a
// stop ends one whose client stays.
const char* endedReply(CtrlWorkKind kind) {
    return kind == CtrlWorkKind::kWait ? "ERROR: Timeout" : "ERROR: Emergency";
}

// The task on the controller it got; its waits end once the work is ended.
std::string runWork(CtrlWaitingWork& work, QorControl& controller,
                    const std::function<std::string(QorControl&)>& task, std::atomic<int>& begun) {
    if (work.kind != CtrlWorkKind::kDelay && !controller.driver) {
        return kNoDriverReply;
    }
    const WaitEndScope waitEnd(work.ended);
    work.started = true;  // before the look at ended: endWork either sees it or is seen
    ++begun;
    std::string reply = work.ended ? std::string(endedReply(work.kind)) : task(controller);
    controller.handOver();  // a wait outputs no samples, and a move's last one came before its end
    return reply;
}

}  // namespace

// One pass: welcome the newcomers that have a place now, wait up to 50 ms (not at all while a line is
// ready), answer the waiting commands that are done, accept, then take the connections' lines in
// rounds, one line of each connection in turn, send the replies, and drop the connections that were
// closed meanwhile and those that did not log in in time.
void CtrlServer::pollOnce() {
    pollfd fds[kMaxConnections + 2];
    int slotOf[kMaxConnections + 2];
    short eventsOf[kMaxConnections] = {};
    int count = 0;
    fds[count] = {*wake_, POLLIN, 0};
    slotOf[count++] = -2;
    welcomeNewcomers();
    if (mayTakeNewcomer()) {
        fds[count] = {listener_, POLLIN, 0};
        slotOf[count++] = -1;
    }
    for (int slot = 0; slot < kMaxConnections; ++slot) {
        const CtrlConnection* connection = connections_[slot].get();
        if (connection && connection->socket >= 0) {
            // A connection with a whole line still to serve is read no further, even while that line
            // waits its turn: its client waits, and TCP holds back what it sends meanwhile.
            const bool reads = !connection->waiting && !hasLine(*connection);
            const short events = (reads ? POLLIN : 0) | (watchesForLeaving(*connection) ? POLLRDHUP : 0) |
                                 (connection->output.empty() ? 0 : POLLOUT);
            fds[count] = {connection->socket, events, 0};
            slotOf[count++] = slot;
        }
    }
    const int ready = poll(fds, nfds_t(count), pollTimeout());
    if (stop_) {
        return;
    }
    if (ready < 0 && errno != EINTR) {
        ctrlReportError("poll");
        stop_ = true;
    }
    in_pass_ = true;
    pass_reply_bytes_ = 0;
    if (fds[0].revents & POLLIN) {
        answerFinishedWork();
    }
    for (int i = 0; ready > 0 && i < count; ++i) {
        if (slotOf[i] == -1 && (fds[i].revents & (POLLERR | POLLNVAL))) {
            stop_ = true;
        } else if (slotOf[i] == -1 && (fds[i].revents & POLLIN)) {
            acceptConnection();
        } else if (slotOf[i] >= 0) {
            eventsOf[slotOf[i]] = fds[i].revents;
        }
    }
    for (int slot = 0; ready >= 0 && slot < kMaxConnections; ++slot) {
        if (connections_[slot] && connections_[slot]->socket >= 0) {
            serveSlot(slot, eventsOf[slot]);
        }
    }
    if (ready >= 0) {
        serveEmergencyStops();
        serveRounds();
    }
    in_pass_ = false;
    for (const std::unique_ptr<CtrlConnection>& connection : connections_) {
        if (connection && connection->socket >= 0 && !connection->output.empty()) {
            sendQueued(*connection);
        }
    }
    closeSilentLogins();
    freeClosedSlots();
}

// Rounds until one serves nothing or the pass has had its rounds, its reply bytes or its time.
void CtrlServer::serveRounds() {
    const int64_t end = nowMs() + kPassMs;
    for (int round = 0;
         round < kRoundsPerPass && pass_reply_bytes_ < kPassReplyBytes && nowMs() < end && serveRound();
         ++round) {
    }
}

// One more line of each connection that has one ready, from the connection after the one whose line
// last started a waiting command, so lines of the busy check take their turns; false when none had.
bool CtrlServer::serveRound() {
    bool served = false;
    const int first = next_slot_;
    for (int i = 0; i < kMaxConnections; ++i) {
        const int slot = (first + i) % kMaxConnections;
        CtrlConnection* const connection = connections_[slot].get();
        if (connection && connection->socket >= 0 && !connection->waiting && lineReady(*connection)) {
            serveNextLine(*connection);
            served = true;
            if (connection->waiting) {
                next_slot_ = (slot + 1) % kMaxConnections;
            }
        }
    }
    return served;
}

// A stop goes ahead of every other line of the pass, whatever the other clients send.
void CtrlServer::serveEmergencyStops() {
    for (const std::unique_ptr<CtrlConnection>& connection : connections_) {
        size_t length = 0;
        size_t consumed = 0;
        if (connection && connection->socket >= 0 && !connection->waiting &&
            nextLine(*connection, length, consumed)) {
            const CtrlCommand* row =
                commandOfLine(connection->input.data() + connection->input_begin, length);
            if (row && row->handler == &CtrlServer::emergencyStop) {
                serveNextLine(*connection);
            }
        }
    }
}

// While its command waits, the end of the client's stream ends the wait, whatever the client sent
// before it; watched until the wait is ended, since an ended stream stays ready and would wake every pass.
bool CtrlServer::watchesForLeaving(const CtrlConnection& connection) const {
    return connection.waiting && !connection.waiting->ended;
}

int CtrlServer::pollTimeout() const {
    for (const std::unique_ptr<CtrlConnection>& connection : connections_) {
        if (connection && connection->socket >= 0 && !connection->waiting && lineReady(*connection)) {
            return 0;
        }
    }
    return kPollIntervalMs;
}

void CtrlServer::serveSlot(int slot, short events) {
    CtrlConnection* connection = connections_[slot].get();
    if (connection->socket >= 0 && (events & POLLOUT)) {
        flush(*connection);
    }
    // The client left, or only half closed: the lines it sent before the end are still answered, and
    // the connection closes when the end is read after them.
    if (connection->socket >= 0 && watchesForLeaving(*connection) &&
        (events & (POLLRDHUP | POLLHUP | POLLERR))) {
        endWork(*connection->waiting);
    }
    if (connection->socket >= 0 && (events & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
        receive(*connection);
    }
}

// An admitted newcomer waits unwelcomed until it has a place (placeOf), at once when it has one now.
// Returns it once welcomed.
CtrlConnection* CtrlServer::acceptConnection() {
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
    if (!checkPeerAddress(connection->peer.sin_addr)) {
        closeSocketOf(*connection);  // a refused client makes nobody leave
        return nullptr;
    }
    const int on = 1;  // replies are whole lines: no reason to hold one back for the next
    setsockopt(connection->socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    CtrlConnection* const accepted = connection.get();
    newcomers_.push_back(std::move(connection));
    welcomeNewcomers();
    return newcomers_.empty() || newcomers_.back().get() != accepted ? accepted : nullptr;
}

// Welcomes each waiting newcomer that has a place now, in the order they came; one that left while
// it waited is closed instead, so it makes nobody leave.
void CtrlServer::welcomeNewcomers() {
    for (std::unique_ptr<CtrlConnection>& newcomer : newcomers_) {
        const int slot = placeOf(*newcomer);
        if (slot < 0) {
            continue;
        }
        if (ctrlPeerLeft(newcomer->socket)) {
            closeSocketOf(*newcomer);
            newcomer.reset();
            continue;
        }
        if (connections_[slot]) {
            closeConnection(connections_[slot]->socket);
            connections_[slot].reset();
        }
        newcomer->accepted_ms = nowMs();  // its grace begins with its welcome
        connections_[slot] = std::move(newcomer);
        reply(*connections_[slot], "Welcome to qorcontrol version %s", kProgramVersion);
        reply(*connections_[slot], "%s", kCtrlMakerLine);
    }
    newcomers_.erase(std::remove(newcomers_.begin(), newcomers_.end(), nullptr), newcomers_.end());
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
    const bool lineStart = connection.input.size() == connection.input_begin;
    char chunk[kReceiveChunk];
    const ssize_t received = recv(connection.socket, chunk, sizeof chunk, 0);
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return;
    }
    if (received <= 0) {  // end of stream, or an error on this connection alone
        closeConnection(connection.socket);
        return;
    }
    connection.heard_from = true;
    connection.input.append(chunk, size_t(received));
    connection.short_line = lineStart && received <= 2;
    if (!hasLine(connection) && connection.input.size() - connection.input_begin >= kReceiveBufferSize) {
        closeConnection(connection.socket);  // a line longer than the receive buffer
    }
}

// The next whole line of the connection's input: its length without the line end, and the bytes it
// takes. A line ends at LF, with or without CR before it; a "POST" request ends at its closing
// brace; a first receive of one or two bytes is a line of its own, as clients typing by hand expect.
bool CtrlServer::nextLine(const CtrlConnection& connection, size_t& length, size_t& consumed) const {
    const char* const rest = connection.input.data() + connection.input_begin;
    const size_t restLength = connection.input.size() - connection.input_begin;
    if (restLength == 0) {
        return false;
    }
    if (ctrlIsPost(rest, restLength)) {
        length = consumed = restLength;
        return ctrlPostComplete(rest, restLength);
    }
    const char* const end = static_cast<const char*>(memchr(rest, '\n', restLength));
    if (!end) {
        length = consumed = restLength;
        return connection.short_line;
    }
    length = size_t(end - rest);
    consumed = length + 1;
    length -= length > 0 && rest[length - 1] == '\r' ? 1 : 0;
    return true;
}

// While a command of the busy check runs on its thread, the others wait their turn, as they would
// behind a command that held the server; the rest are served beside it.
bool CtrlServer::lineWaitsForWork(const char* line, size_t length) const {
    if (works_.empty()) {
        return false;
    }
    const CtrlCommand* row = commandOfLine(line, length);
    return row && row->busy_check;
}

// The row of the line's first word, or none.
const CtrlCommand* CtrlServer::commandOfLine(const char* line, size_t length) {
    const size_t skipped = std::min(length, strspn(line, " \t\r\n,;"));
    const size_t wordLength = strcspn(line + skipped, " \t\r\n,;");
    const std::string word(line + skipped, std::min(wordLength, length - skipped));
    const CtrlCommand* row = g_ctrl_commands;
    while (row->name && strcasecmp(row->name, word.c_str()) != 0) {
        ++row;
    }
    return row->name ? row : nullptr;
}

bool CtrlServer::hasLine(const CtrlConnection& connection) const {
    size_t length = 0;
    size_t consumed = 0;
    return nextLine(connection, length, consumed);
}

bool CtrlServer::lineReady(const CtrlConnection& connection) const {
    size_t length = 0;
    size_t consumed = 0;
    return nextLine(connection, length, consumed) &&
           !lineWaitsForWork(connection.input.data() + connection.input_begin, length);
}

void CtrlServer::serveNextLine(CtrlConnection& connection) {
    size_t length = 0;
    size_t consumed = 0;
    const char* const line = connection.input.data() + connection.input_begin;
    if (!nextLine(connection, length, consumed) || lineWaitsForWork(line, length)) {
        return;
    }
    connection.short_line = false;
    dispatchCopy(connection, line, length);
    if (connection.socket < 0) {
        return;
    }
    // Served lines are dropped from the front once all are served or they make up a receive's worth,
    // so a burst of short lines is not moved up once for every line.
    connection.input_begin += consumed;
    if (connection.input_begin == connection.input.size() || connection.input_begin >= kReceiveChunk) {
        connection.input.erase(0, connection.input_begin);
        connection.input_begin = 0;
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
    pass_reply_bytes_ += length;
    if (!in_pass_) {
        sendQueued(connection);
    }
}

void CtrlServer::sendQueued(CtrlConnection& connection) {
    flush(connection);
    if (connection.socket >= 0 && connection.output.size() > kMaxQueuedOutput) {
        closeConnection(connection.socket);  // a client that does not read its replies
    }
}

void CtrlServer::flush(CtrlConnection& connection) {
    if (!sendWhatFits(connection)) {
        closeConnection(connection.socket);
    }
}

// Sends as much of the queued replies as the socket takes now; false when the send failed.
bool CtrlServer::sendWhatFits(CtrlConnection& connection) {
    size_t sent = 0;
    bool failed = false;
    while (!failed && sent < connection.output.size()) {
        const ssize_t n = send(connection.socket, connection.output.data() + sent,
                               connection.output.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        failed = n < 0 && errno != EINTR;
        sent += n > 0 ? size_t(n) : 0;
    }
    connection.output.erase(0, sent);
    return !failed;
}

void CtrlServer::closeConnection(int socket) {
    for (std::unique_ptr<CtrlConnection>& connection : connections_) {
        if (connection && socket >= 0 && connection->socket == socket) {
            closeSocketOf(*connection);
        }
    }
}

// The replies of the pass still queued (a closing word's "OK: ByeBye") go out first, as far as they fit.
void CtrlServer::closeSocketOf(CtrlConnection& connection) {
    sendWhatFits(connection);
    logLine("Close connection for user %d\n", connection.user_index);
    if (connection.waiting) {
        endWork(*connection.waiting);  // nobody is left to wait for
    }
    if (lock_holder_ == &connection) {
        lock_holder_ = nullptr;
    }
    shutdown(connection.socket, SHUT_RDWR);
    close(connection.socket);
    connection.socket = -1;
}

void CtrlServer::closeSilentLogins() {
    const int64_t now = nowMs();
    for (std::unique_ptr<CtrlConnection>& connection : connections_) {
        if (!connection || connection->socket < 0 || connection->logged_in_once) {
            continue;
        }
        const int64_t age = now - connection->accepted_ms;
        if (age >= kLoginTimeMs || (!connection->heard_from && age >= kSilentTimeMs)) {
            closeConnection(connection->socket);
        }
    }
}

// A client that has not logged in may make room once past its grace; a logged-in one never does.
bool CtrlServer::mayEvict(const CtrlConnection& connection, int64_t now) const {
    return connection.socket >= 0 && !connection.logged_in_once && !connection.waiting &&
           now - connection.accepted_ms >= kEvictionGraceMs;
}

// Newcomers are taken while fewer than kWaitingNewcomers wait for a place; none is turned away.
bool CtrlServer::mayTakeNewcomer() const {
    return newcomers_.size() < kWaitingNewcomers;
}

// A free slot, else the slot of the oldest client that may make room, else -1.
int CtrlServer::evictionVictim() const {
    const int64_t now = nowMs();
    int victim = -1;
    for (int slot = 0; slot < kMaxConnections; ++slot) {
        const CtrlConnection* connection = connections_[slot].get();
        if (!connection) {
            return slot;
        }
        if (mayEvict(*connection, now) &&
            (victim < 0 || connection->accepted_ms < connections_[victim]->accepted_ms)) {
            victim = slot;
        }
    }
    return victim;
}

// At the cap of the newcomer's address, the slot of the oldest client of that address not logged in;
// none below the cap.
std::optional<int> CtrlServer::oldestOfCappedAddress(const CtrlConnection& newcomer) const {
    int others = 0;
    int oldest = -1;
    for (int slot = 0; slot < kMaxConnections; ++slot) {
        const CtrlConnection* connection = connections_[slot].get();
        if (connection && connection->socket >= 0 && !connection->logged_in_once &&
            connection->peer.sin_addr.s_addr == newcomer.peer.sin_addr.s_addr) {
            ++others;
            if (oldest < 0 || connection->accepted_ms < connections_[oldest]->accepted_ms) {
                oldest = slot;
            }
        }
    }
    return others >= kUnauthenticatedPerAddress ? std::optional<int>(oldest) : std::nullopt;
}

// Where the newcomer goes now: at the cap of its address, the place of that address's oldest stranger
// once past its grace, so several tools behind one address are kept out by none of them; else a free
// slot or the oldest stranger past its grace. -1 while it must wait.
int CtrlServer::placeOf(const CtrlConnection& newcomer) const {
    const std::optional<int> sameAddress = oldestOfCappedAddress(newcomer);
    if (!sameAddress) {
        return evictionVictim();
    }
    return mayEvict(*connections_[*sameAddress], nowMs()) ? *sameAddress : -1;
}

void CtrlServer::runWaiting(CtrlConnection& connection, std::function<std::string(QorControl&)> task,
                            CtrlWorkKind kind) {
    auto work = std::make_shared<CtrlWaitingWork>(kind);
    connection.waiting = work;
    works_.push_back(work);
    ++g_remote_works_running;
    std::thread([work, task = std::move(task), wake = wake_, begun = waits_begun_] {
        std::string reply = endedReply(work->kind);
        while (!work->ended) {
            const ControllerUse controller(ControllerHold::kWork);
            if (controller) {
                reply = runWork(*work, *controller.get(), task, *begun);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kControllerWaitMs));
        }
        work->reply = std::move(reply);
        --g_remote_works_running;
        work->done = true;
        const uint64_t one = 1;
        (void)!write(*wake, &one, sizeof one);
    }).detach();
}

void CtrlServer::endWork(CtrlWaitingWork& work) {
    work.ended = true;
    if (work.kind == CtrlWorkKind::kMove && work.started && !work.done) {
        if (const ControllerUse controller; controller) {
            controller->emergencyStop();
        }
    }
}

void CtrlServer::endAllWorks() {
    for (const std::shared_ptr<CtrlWaitingWork>& work : works_) {
        endWork(*work);
    }
}

// Sends the replies of the waiting commands that are done; a connection closed meanwhile gets none.
void CtrlServer::answerFinishedWork() {
    uint64_t wakes = 0;
    (void)!read(*wake_, &wakes, sizeof wakes);  // ready again only when a thread writes
    for (std::unique_ptr<CtrlConnection>& connection : connections_) {
        if (connection && connection->waiting && connection->waiting->done) {
            const std::shared_ptr<CtrlWaitingWork> work = std::move(connection->waiting);
            reply(*connection, "%s", work->reply.c_str());
        }
    }
    works_.erase(
        std::remove_if(works_.begin(), works_.end(),
                       [](const std::shared_ptr<CtrlWaitingWork>& work) { return work->done.load(); }),
        works_.end());
}

void CtrlServer::freeClosedSlots() {
    for (std::unique_ptr<CtrlConnection>& connection : connections_) {
        if (connection && connection->socket < 0) {
            connection.reset();
        }
    }
}
