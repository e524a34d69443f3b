// A simulated QorBUS card for tests and benchmarks: it answers the requests of the QorBUS drivers
// from a state the test sets, checks the check bytes of every frame with its own arithmetic, and
// records every frame it received, flagging bad ones. Scripts replace the state's answers where a
// test needs a misbehaving card: silence, canned or stale answers, fault reports, raw bytes.
//
// Motion: the card decodes every motion message by its own reading of the bytes (a step byte changes
// the axis' rate by byte - 0x88 and the axis moves by its rate; a raw channel's byte counts as it
// is), acknowledges it with its sequence number ("OK%x") and queues its ticks. A message that repeats
// the last sequence number is acknowledged but not played twice. Each "Q" poll plays some ticks and
// reports the queue ("Q=%x"); the start broadcasts report it too, and the clock broadcast answers
// the clock the test set.
//
// Transports: QorBusSimSerial plays the card on the device side of a pty; QorBusSimUdpBus plays
// several cards on loopback UDP, each at its own address, all receiving the broadcasts.
#pragma once

#include "tests/support/watchdog.h"

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct QorBusSimFrame {
    enum class Kind { Addressed, Broadcast, Bare };
    Kind kind;
    std::string payload;  // the request text
    bool bad;             // the check bytes or the frame's form were wrong
};

// One answer as the card sends it.
struct QorBusSimAnswer {
    std::string text;
    bool raw = false;           // sent exactly as given: no line end (serial) or LF (UDP) added
    bool foreignFirst = false;  // UDP: a datagram from a foreign address comes first
};

// What the card's answers are made from.
struct QorBusSimState {
    std::string identity = "Mt=02 DI=10 DO=08 AI=04 AO=2 Va=4 DB=1 ABS=1";  // the "G" answer
    std::string version;  // the "V" answer; the drive prefix and a V4 firmware by default
    std::string status = "S=E E=1 IF=1";
    int driveFault = 0;      // above 0: the "S" answer reports this drive fault instead of status
    uint32_t inputs = 0;     // bit j: input j
    uint32_t variables = 0;  // bit v: bit variable v ("XW" changes them)
    uint32_t outputs = 0;    // bit k: output k as last switched by "O"
    int analog[4] = {};      // "A0" .. "A3"; "#A2" and "#A3" read 2 and 3 as well
    int queueLevel = 0;      // reported with each "I%x" answer when above 0
    int clock = 0;           // the answer to "Q0 SYNC CLOCK"
    int ticksPlayedPerPoll = 16;
    uint32_t rawAxes = 0;  // bit i: axis i carries raw values
};

constexpr int kSimMaxAxes = 12;

// What the card made of the motion messages it took.
struct QorBusSimMotion {
    int64_t position[kSimMaxAxes] = {};  // steps moved per axis (the sum of the bytes on a raw axis)
    int rate[kSimMaxAxes] = {};          // steps per tick
    int64_t tickRecords = 0;             // tick records taken
    int64_t queued = 0;                  // ticks in the queue, not yet played
    int messages = 0;                    // messages taken
    int repeats = 0;                     // messages that repeated the last sequence number
    std::vector<int> sequences;          // sequence digits of all motion messages, repeats included
};

class QorBusSimCard {
  public:
    QorBusSimCard();

    // The state's answers are replaced by these, one per request, in order: a nullopt is silence.
    void queueAnswers(const std::string& request, std::vector<std::optional<QorBusSimAnswer>> answers);
    // A lasting answer to one request (nullopt: never answer it).
    void setAnswer(const std::string& request, std::optional<QorBusSimAnswer> answer);
    // A silent card answers nothing.
    void setSilent(bool silent);
    // Serial line end after each answer ("\n" by default).
    void setLineEnd(const std::string& lineEnd);
    // Each answer comes this long after its request; frames that arrive meanwhile count as
    // interleaved.
    void setAnswerDelayMs(int ms);

    QorBusSimState state();
    void setState(const QorBusSimState& state);

    // The next motion messages get these answers instead of their "OK" (nullopt: silence).
    void queueMotionAnswers(std::vector<std::optional<QorBusSimAnswer>> answers);
    QorBusSimMotion motion() const;

    std::vector<QorBusSimFrame> frames() const;
    // The payloads of the good addressed and broadcast frames, in order.
    std::vector<std::string> requests() const;
    int badFrames() const;
    // Waits up to timeoutMs until at least count frames came (for frames that get no answer).
    [[nodiscard]] bool waitForFrames(size_t count, int timeoutMs = kWatchdogMs) const;
    int interleavedFrames() const { return interleaved_; }
    void clearFrames();

    // Used by the transports.
    std::optional<QorBusSimAnswer> answerTo(const QorBusSimFrame& frame);
    std::string lineEnd() const;
    int answerDelayMs() const { return delayMs_; }
    void noteInterleaved() { ++interleaved_; }

  private:
    // The answer the state gives to a request, changing the state as the request says.
    std::optional<std::string> stateAnswer(const std::string& request);
    // Plays a motion message into the queue; its acknowledgement.
    std::optional<QorBusSimAnswer> motionAnswer(const std::string& payload);
    void playTickRecords(const std::string& payload, int axes);

    mutable std::mutex mutex_;
    QorBusSimState state_;
    std::map<std::string, std::deque<std::optional<QorBusSimAnswer>>> queued_;
    std::map<std::string, std::optional<QorBusSimAnswer>> lasting_;
    std::deque<std::optional<QorBusSimAnswer>> motionAnswers_;
    QorBusSimMotion motion_;
    int lastSequence_ = -1;  // of the last message taken; -1 after a reset
    std::vector<QorBusSimFrame> frames_;
    std::string lineEnd_ = "\n";
    bool silent_ = false;
    std::atomic<int> delayMs_{0};
    std::atomic<int> interleaved_{0};
};

// Frame checks with the card's own arithmetic: a serial frame's two hex digits are 3 plus the
// payload's byte sum; all bytes of a datagram sum to 0 mod 256.
bool serialCheckDigitsMatch(const std::string& payload, const std::string& digits);
bool datagramSumsToZero(const std::string& datagram);

// The card on the device side of a serial line (the master of a pty).
class QorBusSimSerial {
  public:
    QorBusSimSerial(int deviceFd, QorBusSimCard& card);
    ~QorBusSimSerial();
    QorBusSimSerial(const QorBusSimSerial&) = delete;
    QorBusSimSerial& operator=(const QorBusSimSerial&) = delete;

    // Bytes the card writes on its own, unasked.
    void sendUnasked(const std::string& bytes);

  private:
    void run();
    // Takes what the line holds now into pending_; false when nothing came.
    bool readLine();
    void handle(const QorBusSimFrame& frame);

    int fd_;
    std::string pending_;  // bytes read but not yet taken apart into frames
    QorBusSimCard& card_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Cards on loopback UDP: card i at addresses[i], all on one free port, each also receiving what is
// broadcast to 127.255.255.255.
class QorBusSimUdpBus {
  public:
    static constexpr const char* kBroadcastHost = "127.255.255.255";
    static constexpr const char* kForeignHost = "127.255.254.254";

    explicit QorBusSimUdpBus(const std::vector<std::string>& addresses);
    ~QorBusSimUdpBus();
    QorBusSimUdpBus(const QorBusSimUdpBus&) = delete;
    QorBusSimUdpBus& operator=(const QorBusSimUdpBus&) = delete;

    int port() const { return port_; }
    bool ok() const { return ok_; }
    QorBusSimCard& card(size_t i) { return *cards_[i].card; }
    size_t size() const { return cards_.size(); }
    // Card i sends a datagram unasked to where its last request came from.
    void sendUnasked(size_t i, const std::string& text);

  private:
    struct SimCard {
        std::unique_ptr<QorBusSimCard> card;
        int unicast = -1;
        int broadcast = -1;
        sockaddr_in lastSender{};
    };
    void run();
    void handle(SimCard& card, int socket, bool viaBroadcast);

    std::vector<SimCard> cards_;
    int foreign_ = -1;
    int port_ = 0;
    bool ok_ = false;
    std::atomic<bool> stop_{false};
    std::mutex sendMutex_;
    std::thread thread_;
};

}  // namespace testsupport
