/*
 * Plays the card behind two transports. A transport's thread cuts what arrives into frames, checks
 * them and hands each to answerTo, which records it and chooses the answer the transport then
 * sends. Test threads set state and scripts meanwhile, so one mutex per card guards them; the
 * helpers answerTo calls run with it held and must not lock it again. Each transport stops and
 * joins its thread on destruction, and a card given to the serial transport must outlive it.
 */
#include "tests/support/drivers/qorbus_sim_card.h"

#include "drivers/qorbus_card.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>

namespace testsupport {

namespace {

constexpr char kEndOfText = '\x03';
// The step byte that leaves the rate alone: 0x8A raises it by 2, 0x87 lowers it by 1.
constexpr int kStepByteRest = 0x88;
// The longest a transport thread waits before it looks at stop_ again, which bounds how long a
// destructor waits when the line is idle.
constexpr int kPollMs = 10;
constexpr size_t kDatagramRoom = 2048;
constexpr int kStalledWriteMs = 100;

unsigned byteSum(const std::string& bytes) {
    unsigned sum = 0;
    for (unsigned char c : bytes) {
        sum += c;
    }
    return sum;
}

void pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool readableNow(int fd) {
    pollfd waiting{fd, POLLIN, 0};
    return poll(&waiting, 1, 0) > 0;
}

// Gives -1 on failure, with nothing left open. Port 0 lets the kernel choose.
int boundUdpSocket(const std::string& host, int port) {
    int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    // Needed because the cards of a bus all bind the broadcast address on the same port.
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    if (s < 0 || inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1 ||
        bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (s >= 0) {
            close(s);
        }
        return -1;
    }
    return s;
}

// Learns which port the kernel chose after a bind to port 0.
int boundPort(int s) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

}  // namespace

bool serialCheckDigitsMatch(const std::string& payload, const std::string& digits) {
    char expected[3];
    // For "G" (71) the sum is 74, so the digits must be "4a"; "4A" does not match. The remainder
    // keeps the number to two digits, which the buffer has room for.
    snprintf(expected, sizeof expected, "%02x", (3 + byteSum(payload)) % 256);
    return digits == expected;
}

bool datagramSumsToZero(const std::string& datagram) {
    // The check byte makes up the difference: "Q" and two LFs sum to 101, so it must be 155.
    return byteSum(datagram) % 256 == 0;
}

QorBusSimCard::QorBusSimCard() {
    state_.version = std::string(kQorBusDrivePrefix) + " V4.2";
}

void QorBusSimCard::queueAnswers(const std::string& request,
                                 std::vector<std::optional<QorBusSimAnswer>> answers) {
    std::lock_guard<std::mutex> hold(mutex_);
    auto& queue = queued_[request];
    // Further calls add to the end. Once the queue is used up, the request gets its lasting or
    // state answer again.
    queue.insert(queue.end(), answers.begin(), answers.end());
}

void QorBusSimCard::setAnswer(const std::string& request, std::optional<QorBusSimAnswer> answer) {
    std::lock_guard<std::mutex> hold(mutex_);
    // Replaces an earlier lasting answer. Queued answers for the same request still go first.
    lasting_[request] = std::move(answer);
}

void QorBusSimCard::setSilent(bool silent) {
    std::lock_guard<std::mutex> hold(mutex_);
    silent_ = silent;
}

void QorBusSimCard::setLineEnd(const std::string& lineEnd) {
    std::lock_guard<std::mutex> hold(mutex_);
    lineEnd_ = lineEnd;
}

void QorBusSimCard::setAnswerDelayMs(int ms) {
    delayMs_ = ms;
}

QorBusSimState QorBusSimCard::state() {
    std::lock_guard<std::mutex> hold(mutex_);
    return state_;
}

// Replaces the whole state. To change one field, read state(), alter the copy and set it back; a
// change that a request such as "XW" makes in between is overwritten.
void QorBusSimCard::setState(const QorBusSimState& state) {
    std::lock_guard<std::mutex> hold(mutex_);
    state_ = state;
}

void QorBusSimCard::queueMotionAnswers(std::vector<std::optional<QorBusSimAnswer>> answers) {
    std::lock_guard<std::mutex> hold(mutex_);
    motionAnswers_.insert(motionAnswers_.end(), answers.begin(), answers.end());
}

QorBusSimMotion QorBusSimCard::motion() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return motion_;
}

std::vector<QorBusSimFrame> QorBusSimCard::frames() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return frames_;
}

std::vector<std::string> QorBusSimCard::requests() const {
    std::vector<std::string> payloads;
    // frames() returns a copy, so the loop runs without holding the mutex.
    for (const QorBusSimFrame& frame : frames()) {
        if (!frame.bad && frame.kind != QorBusSimFrame::Kind::Bare) {
            payloads.push_back(frame.payload);
        }
    }
    return payloads;
}

int QorBusSimCard::badFrames() const {
    int bad = 0;
    for (const QorBusSimFrame& frame : frames()) {
        bad += frame.bad ? 1 : 0;
    }
    return bad;
}

bool QorBusSimCard::waitForFrames(size_t count, int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Bad and bare frames count too, from the last clearFrames on. The count is tested before the
    // deadline, so frames already there succeed even with a timeout of 0.
    while (frames().size() < count) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        pause(1);
    }
    return true;
}

// Only the record goes: motion counters, the last sequence number and the interleaved count stay.
void QorBusSimCard::clearFrames() {
    std::lock_guard<std::mutex> hold(mutex_);
    frames_.clear();
}

std::string QorBusSimCard::lineEnd() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return lineEnd_;
}

std::optional<QorBusSimAnswer> QorBusSimCard::answerTo(const QorBusSimFrame& frame) {
    std::lock_guard<std::mutex> hold(mutex_);
    // Recorded before any decision on the answer, so a silent card still shows what reached it.
    frames_.push_back(frame);
    if (frame.bad || frame.kind == QorBusSimFrame::Kind::Bare || silent_) {
        return std::nullopt;
    }
    // Motion messages branch off before the scripts, so queueAnswers and setAnswer do not affect
    // them; queueMotionAnswers does.
    if (frame.payload.size() >= 2 && frame.payload[0] == 'N' &&
        isdigit(static_cast<unsigned char>(frame.payload[1]))) {
        return motionAnswer(frame.payload);
    }
    auto queued = queued_.find(frame.payload);
    // A used-up queue stays in the map, so finding the request is not enough. A queued nullopt is
    // an answer in itself: it means silence and ends the search here.
    if (queued != queued_.end() && !queued->second.empty()) {
        std::optional<QorBusSimAnswer> answer = queued->second.front();
        queued->second.pop_front();
        return answer;
    }
    auto lasting = lasting_.find(frame.payload);
    if (lasting != lasting_.end()) {
        return lasting->second;
    }
    std::optional<std::string> text = stateAnswer(frame.payload);
    if (!text) {
        return std::nullopt;
    }
    return QorBusSimAnswer{*text};
}

// Needs the mutex held and a digit in payload[1], both seen to by answerTo.
std::optional<QorBusSimAnswer> QorBusSimCard::motionAnswer(const std::string& payload) {
    const int sequence = payload[1] - '0';
    motion_.sequences.push_back(sequence);
    // Only the message just before counts: "N3" twice gives one message and one repeat, and its
    // ticks play once. An older number coming back is taken as new.
    if (sequence == lastSequence_) {
        ++motion_.repeats;
    } else {
        lastSequence_ = sequence;
        ++motion_.messages;
        unsigned axes = 0;
        // The axis count is hexadecimal: "Mt=02" gives 2, "Mt=0A" gives 10. An identity with
        // neither spelling leaves 0, and no ticks are played. The cap below keeps the axis index
        // inside the motion arrays.
        if (sscanf(state_.identity.c_str(), "Mt=%x", &axes) != 1) {
            sscanf(state_.identity.c_str(), "MT=%x", &axes);
        }
        playTickRecords(payload, int(std::min(axes, unsigned(kSimMaxAxes))));
    }
    // A script replaces just the acknowledgement. The message has already been played, so silence
    // here acts like a lost answer.
    if (!motionAnswers_.empty()) {
        std::optional<QorBusSimAnswer> answer = motionAnswers_.front();
        motionAnswers_.pop_front();
        return answer;
    }
    char text[16];
    snprintf(text, sizeof text, "OK%x", unsigned(sequence));
    return QorBusSimAnswer{text};
}

void QorBusSimCard::playTickRecords(const std::string& payload, int axes) {
    if (axes == 0) {
        return;
    }
    // After "N" and the digit comes one byte per axis for each tick: 8 bytes with 2 axes make 3
    // records. Bytes that do not fill a record are ignored.
    const size_t records = (payload.size() - 2) / size_t(axes);
    for (size_t t = 0; t < records; ++t) {
        for (int i = 0; i < axes; ++i) {
            const int byte = static_cast<unsigned char>(payload[2 + t * size_t(axes) + size_t(i)]);
            if (state_.rawAxes >> i & 1u) {
                motion_.position[i] += byte;
            } else {
                // The rate changes first and the axis then moves by the new rate. From rest, 0x8A
                // 0x88 0x86 gives rates 2, 2, 0 and positions 2, 4, 4.
                motion_.rate[i] += byte - kStepByteRest;
                motion_.position[i] += motion_.rate[i];
            }
        }
    }
    motion_.tickRecords += int64_t(records);
    // tickRecords only grows, while "Q" polls take ticks off queued again.
    motion_.queued += int64_t(records);
}

std::optional<std::string> QorBusSimCard::stateAnswer(const std::string& request) {
    // A reference, so that "XW" and "O" change the card's own state.
    QorBusSimState& s = state_;
    const char* r = request.c_str();
    char text[64];
    unsigned a = 0;
    unsigned b = 0;
    // Comes before the plain "S" answer, which it replaces. The fault is written in hex: 18 gives
    // "Emergency: 12".
    if (request == "S" && s.driveFault > 0) {
        snprintf(text, sizeof text, "Emergency: %x", unsigned(s.driveFault));
        return std::string(text);
    }
    if (request == "G" || request == "V" || request == "S") {
        return request == "G" ? s.identity : request == "V" ? s.version : s.status;
    }
    if (request == "R" || request == "E" || request == "D" || request == "ZI") {
        if (request != "D" && request != "ZI") {
            lastSequence_ = -1;  // the driver numbers its messages from 1 again
        }
        return std::string(request == "R" ? "R" : "OK");
    }
    if (request == "Q" || request == "Q1 SYNC START" || request == "Q2 SYNC START") {
        if (request == "Q") {
            // Ticks are played before the report: with 20 queued and 16 per poll, the first "Q"
            // answers 4 and the next 0. The start broadcasts report without playing.
            motion_.queued = std::max<int64_t>(0, motion_.queued - s.ticksPlayedPerPoll);
        }
        snprintf(text, sizeof text, "Q=%llx", static_cast<unsigned long long>(motion_.queued));
    } else if (request == "Q0 SYNC CLOCK") {
        snprintf(text, sizeof text, "Q=%x", unsigned(s.clock));
    } else if (request == "I*") {
        snprintf(text, sizeof text, "I*=%x", s.inputs);
    } else if (request == "X") {
        snprintf(text, sizeof text, "X=%x", s.variables);
    } else if (sscanf(r, "XW%4x%4x", &a, &b) == 2) {
        // The first four hex digits are the bits to keep, the next four the bits to set: variables
        // 5 with "XWFFFE0002" become 4, then 6. Bits above the lowest 16 are always cleared.
        s.variables = (s.variables & a) | b;
        snprintf(text, sizeof text, "X=%x", s.variables);
    } else if (sscanf(r, "I%x", &a) == 1 && a < 32) {
        const int level = s.queueLevel;
        // With input 3 on, "I3" answers "I3=1", or "I3=1 Q=AH" at queue level 10. The short format
        // leaves the extra argument unused, which printf allows. Input numbers stop below 32 to
        // keep the shift valid.
        snprintf(text, sizeof text, level > 0 ? "I%x=%d Q=%XH" : "I%x=%d", a, int(s.inputs >> a & 1u), level);
    } else if (sscanf(r, "O%x=%u", &a, &b) == 2 && a < 32) {
        // The output number is hex, the value decimal: "OA=1" switches on output 10, and a value
        // other than 0 means on.
        s.outputs = b ? s.outputs | 1u << a : s.outputs & ~(1u << a);
        return std::string("OK");
    } else if (sscanf(r, "#A%u", &a) == 1 || sscanf(r, "A%u", &a) == 1) {
        // The remainder keeps the index inside the four inputs, so "A5" reads input 1.
        snprintf(text, sizeof text, r[0] == '#' ? "#A=%x" : "A=%x", unsigned(s.analog[a % 4]));
    } else if (r[0] == 'Y' || r[0] == 'J' || r[0] == 'C') {
        // Acknowledged without a change to the state.
        return std::string("OK");
    } else {
        // An unknown request gets silence, as from a card that does not understand it.
        return std::nullopt;
    }
    return std::string(text);
}

QorBusSimSerial::QorBusSimSerial(int deviceFd, QorBusSimCard& card) : fd_(deviceFd), card_(card) {
    // Reads and writes must not block, or the thread could miss stop_ and the destructor would
    // hang in join.
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    thread_ = std::thread([this] { run(); });
}

// The descriptor stays open; it belongs to the caller.
QorBusSimSerial::~QorBusSimSerial() {
    stop_ = true;
    thread_.join();
}

void QorBusSimSerial::sendUnasked(const std::string& bytes) {
    // The line is non-blocking: once the driver stops reading, the rest of a long stream is dropped
    // instead of holding up the card.
    size_t sent = 0;
    while (sent < bytes.size() && !stop_) {
        const ssize_t n = write(fd_, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        pollfd waiting{fd_, POLLOUT, 0};
        if (poll(&waiting, 1, kStalledWriteMs) <= 0) {
            return;
        }
    }
}

bool QorBusSimSerial::readLine() {
    char bytes[512];
    const ssize_t got = read(fd_, bytes, sizeof bytes);
    // Covers an empty line as well as a closed or failing one.
    if (got <= 0) {
        return false;
    }
    pending_.append(bytes, size_t(got));
    return true;
}

void QorBusSimSerial::run() {
    while (!stop_) {
        pollfd waiting{fd_, POLLIN, 0};
        if (poll(&waiting, 1, kPollMs) <= 0) {
            continue;
        }
        if (!readLine()) {
            // A hung-up line makes poll return at once with nothing to read; without this pause
            // the loop would spin.
            pause(kPollMs);
            continue;
        }
        // One read can bring several frames or part of one. Whole frames are taken here, and the
        // rest waits in pending_ for the next read.
        for (;;) {
            // Whichever byte comes first decides the kind: a line feed ends a bare line, the
            // end-of-text byte an addressed frame.
            const size_t end = pending_.find_first_of(std::string("\n") + kEndOfText);
            if (end == std::string::npos) {
                break;
            }
            if (pending_[end] == '\n') {
                const std::string text = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                handle({QorBusSimFrame::Kind::Bare, text, false});
                continue;
            }
            // "G" with its end byte at index 1 is complete at 4 bytes: text, end byte and two
            // digits.
            if (pending_.size() < end + 3) {
                break;  // the check digits are still on their way
            }
            const std::string frame = pending_.substr(0, end + 3);
            pending_.erase(0, end + 3);
            handle({QorBusSimFrame::Kind::Addressed, frame.substr(0, end),
                    !serialCheckDigitsMatch(frame.substr(0, end), frame.substr(end + 1, 2))});
        }
    }
}

void QorBusSimSerial::handle(const QorBusSimFrame& frame) {
    std::optional<QorBusSimAnswer> answer = card_.answerTo(frame);
    if (!answer) {
        return;
    }
    if (card_.answerDelayMs() > 0) {
        pause(card_.answerDelayMs());
        // Bytes that came meanwhile belong to another request, unless they repeat this one (a
        // driver that gave up waiting tries again).
        const size_t before = pending_.size();
        if (readableNow(fd_) && readLine()) {
            const std::string arrived = pending_.substr(before);
            // Compares only as much as both have, so a repeat that has partly arrived still counts
            // as one. The bytes stay in pending_, and run() takes them as frames afterwards.
            if (arrived.compare(0, frame.payload.size(), frame.payload, 0, arrived.size()) != 0) {
                card_.noteInterleaved();
            }
        }
    }
    sendUnasked(answer->raw ? answer->text : answer->text + card_.lineEnd());
}

QorBusSimUdpBus::QorBusSimUdpBus(const std::vector<std::string>& addresses) {
    // The port comes from the broadcast address, which every simulated bus shares: a port free
    // there is one that no other bus of a test running in parallel uses.
    for (size_t i = 0; i < addresses.size(); ++i) {
        SimCard sim;
        sim.card = std::make_unique<QorBusSimCard>();
        sim.broadcast = boundUdpSocket(kBroadcastHost, port_);
        // The first bind that works fixes the port for the sockets that follow.
        if (sim.broadcast >= 0 && port_ == 0) {
            port_ = boundPort(sim.broadcast);
        }
        sim.unicast = boundUdpSocket(addresses[i], port_);
        cards_.push_back(std::move(sim));
    }
    foreign_ = boundUdpSocket(kForeignHost, 0);
    ok_ = foreign_ >= 0;
    for (const SimCard& sim : cards_) {
        ok_ = ok_ && sim.unicast >= 0 && sim.broadcast >= 0;
    }
    // Started last, once cards_ has its final size, as the thread works on references into it. It
    // runs even when ok_ is false, since poll passes over negative descriptors.
    thread_ = std::thread([this] { run(); });
}

QorBusSimUdpBus::~QorBusSimUdpBus() {
    stop_ = true;
    // The thread must be gone before its sockets are closed.
    thread_.join();
    for (SimCard& sim : cards_) {
        close(sim.unicast);
        close(sim.broadcast);
    }
    close(foreign_);
}

// Goes to the address of the card's last datagram, so one must have come first.
void QorBusSimUdpBus::sendUnasked(size_t i, const std::string& text) {
    std::lock_guard<std::mutex> hold(sendMutex_);
    SimCard& sim = cards_[i];
    sendto(sim.unicast, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&sim.lastSender),
           sizeof sim.lastSender);
}

void QorBusSimUdpBus::run() {
    std::vector<pollfd> waiting;
    for (const SimCard& sim : cards_) {
        // Two entries per card in a fixed order, so an index tells both card and socket: 5 is the
        // broadcast socket of card 2.
        waiting.push_back({sim.unicast, POLLIN, 0});
        waiting.push_back({sim.broadcast, POLLIN, 0});
    }
    while (!stop_) {
        if (poll(waiting.data(), waiting.size(), kPollMs) <= 0) {
            continue;
        }
        for (size_t k = 0; k < waiting.size(); ++k) {
            if (waiting[k].revents & POLLIN) {
                handle(cards_[k / 2], waiting[k].fd, k % 2 == 1);
            }
        }
    }
}

void QorBusSimUdpBus::handle(SimCard& sim, int socket, bool viaBroadcast) {
    char bytes[kDatagramRoom];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t got =
        recvfrom(socket, bytes, sizeof bytes, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (got <= 0) {
        return;
    }
    const std::string datagram(bytes, size_t(got));
    // Addressed frames end in LF LF and a check byte, broadcast ones in one LF and a check byte.
    const std::string trailer = viaBroadcast ? "\n" : "\n\n";
    // "Q", two LFs and a check byte make 4 bytes, so the trailer starts at 4 - 2 - 1 = 1 and the
    // payload is "Q". The size test keeps the unsigned subtraction from wrapping; a malformed
    // datagram is recorded whole and marked bad.
    const size_t trailerAt = datagram.size() >= trailer.size() + 1 ? datagram.size() - trailer.size() - 1 : 0;
    const bool formed =
        datagram.size() >= trailer.size() + 1 && datagram.compare(trailerAt, trailer.size(), trailer) == 0;
    QorBusSimFrame frame{viaBroadcast ? QorBusSimFrame::Kind::Broadcast : QorBusSimFrame::Kind::Addressed,
                         formed ? datagram.substr(0, trailerAt) : datagram,
                         !formed || !datagramSumsToZero(datagram)};
    {
        std::lock_guard<std::mutex> hold(sendMutex_);
        // Set before answerTo records the frame, so a test that waited with waitForFrames can call
        // sendUnasked right away.
        sim.lastSender = from;
    }
    std::optional<QorBusSimAnswer> answer = sim.card->answerTo(frame);
    if (!answer) {
        return;
    }
    if (sim.card->answerDelayMs() > 0) {
        // Waits without sendMutex_, so unasked datagrams can still go out. The bus has one thread,
        // so the other cards wait too.
        pause(sim.card->answerDelayMs());
    }
    const std::string text = answer->raw ? answer->text : answer->text + "\n";
    std::lock_guard<std::mutex> hold(sendMutex_);
    // Both datagrams go out under one lock, so an unasked one cannot slip between them.
    if (answer->foreignFirst) {
        sendto(foreign_, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&from), sizeof from);
    }
    // Broadcasts are answered from the unicast socket too, so the reply bears the card's own
    // address.
    sendto(sim.unicast, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&from), sizeof from);
}

}  // namespace testsupport
