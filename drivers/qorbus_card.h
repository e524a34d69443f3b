// IBQorBusCard: one drive or I/O card on the QorBUS, reached over a serial line, UDP or not at all
// (the soft-PLC stub). The transports differ only in the seven virtual operations below; everything
// else about a request, above all the exchange rule, is written once here.
//
// Exchange rule: a request holds the card's lock for its whole request-answer cycle, so requests from
// different threads never interleave on one card. A missing answer is tried again (three tries in
// all) while the transport says "not responding" (code 17), and for the requests that ask for it also
// after a miss without a code. An answer of the wrong form is taken as stale (the answer to an
// earlier request) and the request is sent again without counting a try; an answer that names
// another request (another input's number) is dropped and the wait goes on for this request's own;
// at most kMaxStaleRepeats of the two in all. After a retried exchange the card is drained, unless the
// request says not.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// Every version text of the system's drive cards begins with this.
constexpr char kQorBusDrivePrefix[] = "QorDrive";

constexpr int kMaxCardAxes = 12;
constexpr int kMaxCardOutputs = 16;
constexpr size_t kMaxAnswerLine = 258;
// A card that keeps giving answers of the wrong form, or late ones, counts as not answering after
// this many; without a cap a confused card would hold its lock for ever.
constexpr int kMaxStaleRepeats = 8;

// Every wait for a card's answer, stretched by a factor that is 1 in the program; tests on a loaded
// machine raise it so that a late answer of a simulated card is not taken for a silent card.
int qorbusWaitMs(int ms);
void setQorBusWaitScale(int factor);

// How one kind of request is exchanged.
struct QorBusRequestRule {
    int t;                          // receive time-out in units of 30 ms (UDP only)
    bool retryOnCodeZero;           // a miss without a fault code is tried again, too
    bool drainAfterRetry;           // drain the card after an exchange that needed more than one try
    bool drainBeforeRetry = false;  // drain the card before every further try
};

// A request's judgement of one answer.
enum class AnswerVerdict {
    Accept,  // the answer is the one expected: the exchange succeeds
    Stale,   // an answer to something else: send the request again
    Late,    // the answer to an earlier request that names it: wait on for this one's
    Refuse,  // the answer ends the request as failed
};

class IBQorBusCard {
  public:
    IBQorBusCard();
    IBQorBusCard(const IBQorBusCard&) = delete;
    IBQorBusCard& operator=(const IBQorBusCard&) = delete;

    // 0, 1: open or close the transport (only the serial line has one of its own).
    virtual void open() {}
    virtual void close() {}
    // 2
    virtual ~IBQorBusCard();
    // 3: discards unread input.
    virtual void drain() = 0;
    // 4: frames and sends the text up to the terminator byte (0, or LF for motion messages).
    virtual bool send(const std::string& text, char terminator) = 0;
    // 5: the next answer line, or nullopt; t is the time-out in units of 30 ms where the transport
    // uses it. A fault report is no answer: it sets errorCode.
    virtual std::optional<std::string> receive(int t) = 0;
    // 6: restarts the card: no fault and an empty motion message.
    virtual void reset() = 0;
    // 7: forgets the card's fault.
    virtual void clearError() { errorCode = 0; }

    // One request under the exchange rule; check judges each answer (nullptr accepts any). The
    // request is sent up to its terminator byte (a motion message ends at its line feed, since raw
    // channels may put zero bytes in it). The accepted answer, or nullopt.
    std::optional<std::string> exchange(const std::string& request, const QorBusRequestRule& rule,
                                        const std::function<AnswerVerdict(const std::string&)>& check,
                                        char terminator = '\0');
    // An exchange whose expected answer begins with prefix (any answer when nullptr); other answers
    // are stale.
    std::optional<std::string> exchangeExpecting(const std::string& request, const QorBusRequestRule& rule,
                                                 const char* prefix);

    // "ZI": tells the card that homing has ended.
    bool confirmHomed();

    // Holding the lock; recursive, so identification can hold it across two requests.
    void acquire();
    void release();
    // From now on the card is held by the lock of first. Cards that share one socket share its lock:
    // a card waiting for its answer drops every other card's datagram, so no two of them may wait
    // at once.
    void shareLockOf(const IBQorBusCard& first);

    // Back to an empty motion message with no fault (also part of identification and reset).
    void resetMessageBuilder();
    // Every output as off in the cache (the card switched them off).
    void clearOutputCache();

    std::atomic<bool> lockHeld{false};  // read without the lock by the fault poll

    int cardNumber = 0;
    // Driver-wide numbers of the card's first axis, input, output, analog input, analog output and
    // bit variable.
    int firstAxis = 0, firstInput = 0, firstOutput = 0, firstAnalogIn = 0, firstAnalogOut = 0,
        firstVariable = 0;
    // What the card reported at identification, limited to 12, 16, 16, 4, 4, 16.
    int axisCount = 0, inputCount = 0, outputCount = 0, analogInCount = 0, analogOutCount = 0,
        variableCount = 0;
    bool doubleBuffer = false;  // "DB=1"
    bool hasAbs = false;        // "ABS=1": the RS-485 tunnel and temperatures are available
    bool v4Firmware = false;    // the version text contains "V4."

    // Motion-message builder.
    int ticksInMessage = 0;
    int ticksPerMessage = 0;
    int sequence = 0;  // 0 .. 7
    int advanceCount = 0;
    std::array<int, kMaxCardAxes> pendingSteps{};
    std::string message;  // the open message; its size is the write position
    std::array<int, kMaxCardAxes> sentRate{};
    std::array<int, kMaxCardAxes> deficit{};

    // A motion message was built since the last reset (read without the lock by the status poll).
    std::atomic<bool> messageBuilt{false};

    std::array<int, kMaxCardAxes> axisSign;  // +1 or -1
    std::array<bool, kMaxCardAxes> rawChannel{};
    // Last known state of the bit variables: stored under the lock together with the exchange that
    // learnt it, so the stores come in the card's own order; read by any thread.
    std::atomic<uint32_t> variableBits{0};
    std::atomic<int> errorCode{0};
    // Last state written to each output, stored under the lock with its exchange; read by any thread.
    std::array<std::atomic<bool>, kMaxCardOutputs> outputCache{};
    std::atomic<bool> lastExchangeOk{true};
    std::string line;  // the last answer line, at most kMaxAnswerLine characters

  protected:
    // Stores an answer line, cut to kMaxAnswerLine.
    void keepLine(const char* text, size_t length);

  private:
    std::shared_ptr<std::recursive_mutex> lock_ = std::make_shared<std::recursive_mutex>();
    int lockDepth = 0;  // guarded by lock_
};

// Holds a card's lock for one scope.
class CardLock {
  public:
    explicit CardLock(IBQorBusCard& card) : card_(card) { card_.acquire(); }
    ~CardLock() { card_.release(); }
    CardLock(const CardLock&) = delete;
    CardLock& operator=(const CardLock&) = delete;

  private:
    IBQorBusCard& card_;
};
