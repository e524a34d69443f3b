// IBQorBusDriver: what the serial and UDP QorBUS drivers share: the cards, the driver-wide fault
// state, and the exchanges with all cards at once.
//
// Exchanges with every card (broadcasts, the motion stream, queue polls) take the card locks in card
// order and release them in reverse (AllCardsLock); single-card requests take one lock only, so
// there is no lock-order inversion.
//
// The motion stream (qorbus_motion.cpp): each tick goes into every card's open message; full messages
// go to all cards at once, and every card must acknowledge its message's sequence number before the
// next tick is taken, which paces the stream. The first 160 ticks of a motion (240 with the
// double-buffer firmware) fill the cards' queues before all cards are started together; a shorter
// motion starts when it is flushed.
#pragma once

#include "drivers/driver.h"
#include "drivers/qorbus_card.h"
#include "drivers/qorbus_control.h"
#include "drivers/simul_io_image.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// Cards of the extra-I/O bus are numbered from here, after the motion bus's cards.
constexpr unsigned kExtraIoFirstNumber = 300;

class IBQorBusDriver : public IBDriver, public QorBusControl {
  public:
    explicit IBQorBusDriver(bool extraIoMode);
    ~IBQorBusDriver() override;

    // Restarts every card and the chain behind, then starts the cards together.
    void reset() override;
    void resetAxisOutputs() override {}
    // Every card answers "V" with the drive prefix.
    bool checkHardware() override;
    bool pollError(bool full) override;
    const char* getErrorText() override;
    void clearError() override;
    int readKey() override { return 0; }
    bool reservedFlag() const override { return false; }
    void invalidateInputs() override { inputCacheValid = false; }
    bool inputsValid() const override { return inputCacheValid; }
    bool readInput(unsigned n, int* queueLevel) override;
    int readAnalogInput(unsigned n) override;
    void writeAnalogOutput(unsigned n, int value) override;
    void writeOutput(unsigned n, bool on) override;
    bool readOutput(unsigned n, bool cached) override;
    void enableDrives(bool on) override;
    bool isReady() override;
    void serialOut(unsigned card, int bitCount, const unsigned char* bits) override;
    int getNumAxes() const override;
    int getNumInputs() const override { return int(inputCount); }
    int getNumOutputs() const override { return int(outputCount + variableCount); }
    int keyboardMode() const override { return 0; }
    int keyCode(char c) const override { return static_cast<signed char>(c); }
    int keyChar(int code) const override { return code & 0xFF; }
    bool resetPending() const override { return false; }
    void pulseStep(unsigned) override {}
    void setStepLine(unsigned, bool) override {}
    void setDirectionLine(unsigned, bool) override {}
    bool getStepLine(unsigned) const override { return false; }
    bool getDirectionLine(unsigned) const override { return false; }
    void setAxisInversion(int count, const char* flags) override;
    // Waits for the queues to drain, then sets each card's raw channels ("C2" with any, else "C0").
    void setRawChannels(int count, const char* flags) override;
    // Refused (false, nothing queued) while the driver has a fault.
    bool pushMotionTick(int valueCount, const int* values, bool flush) override;
    void flushMotion(bool drain) override;
    // Polls the cards' queue levels ("Q") until the fullest holds at most ticks plus the bus latency;
    // false on a fault, after more than 3 failed polls in a row, or after 1001 polls.
    bool waitQueueLevel(int ticks) override;
    void setCardMode(int mode) override;
    void readPositions(int count, int* positions, int* errors, bool chained) override;
    int readDriveRegister(int reg) override;
    double getTickRate() const override { return 1220.7; }
    bool queueLow() const override { return queueLowFlag; }
    // 4 with card 0 on V4 firmware, 2 with its double buffer, else 1.
    int getBufferMode() const override;
    int getEncoderDivisor() const override { return 32; }

    // 45: sends a text that every card is to read.
    virtual void broadcast(const std::string& text) = 0;
    // 46: drops every answer still waiting.
    virtual void discardAnswers() = 0;
    // 47: collects answersEach answers beginning with prefix from every card: counts[i] the matching
    // answers of card i; values[i] (when values is given) the number scanned with format ("%x" by
    // default, or "%d") right after the prefix of the last one. True when every card answered
    // answersEach times. The caller holds every card lock.
    virtual bool readAllAnswers(int answersEach, const char* prefix, int* counts, int* values, int t,
                                const char* format) = 0;
    // 48: motion-queue ticks that a queue report lags behind.
    virtual int getLatencyTicks() const = 0;
    // 49: starts all cards' motion queues together (QorBusControl). 50: compares the cards' clocks
    // and lets the leading ones fold ticks until they are back in step.
    virtual void syncClock() = 0;

    // QorBusControl.
    bool checkCardsInitialized(int count, char* flags) override;
    void resetMessageBuilders() override;
    void confirmHomed() override;
    void limitMessageTicks(int ticks) override;

    // A card's fault code, polling the card first when forced, or when it stopped answering and no
    // exchange holds it. A card that missed two polls in a row has its transport reopened.
    int cardStatus(IBQorBusCard& card, bool force);
    // After a fault met in an exchange with several cards: every card is told to disable its drives
    // and what they answer is dropped.
    void faultBroadcast();

    unsigned cardCount() const { return unsigned(cards.size()); }
    bool mapsBuilt() const { return !inputMap.empty(); }

    // Per-card values collected from all cards at once, for cards below n; false on a fault or
    // when the collection failed.
    bool readBValues(int n, float* values);
    bool readMotorCurrents(int n, float* values);
    bool readMotorTemperatures(int n, int* values);
    // The RS-485 line of a card: its baud rate.
    bool setRs485BaudRate(int card, int baud);

    // Which card serves a driver-wide input or output number, as what kind, and its card-local
    // number; no card for a number beyond the driver's own (or before discovery finished).
    struct Target {
        enum class Kind { None, Input, Output, Variable, AnalogIn };
        Kind kind = Kind::None;
        IBQorBusCard* card = nullptr;
        int local = 0;
    };
    Target inputTarget(unsigned n) const;
    Target outputTarget(unsigned n) const;

    // Test hook: QORCONTROL_FORCE_N_AXIES is read again at the next getNumAxes.
    static void rereadForcedAxisCount();

    std::atomic<int> errorCode{0};  // the driver's fault code; 0 none
    std::atomic<int> errorCard{0};  // the card that reported it
    int ticksSinceSyncStart = 0;
    int ticksSinceSyncClock = 0;
    bool answersPending = false;
    bool extraIoMode;
    bool doubleBuffer = false;
    std::atomic<bool> queueLowFlag{false};
    // During discovery the next free number of each kind; afterwards the end of the driver's
    // numbers of that kind.
    unsigned axisCount = 0, inputCount = 0, outputCount = 0, analogInCount = 0, analogOutCount = 0,
             variableCount = 0;
    // Refreshed by the thread that reads the alarms, read by any thread's readInput: each value is
    // stored whole, and the cache is marked valid only after all of it was stored.
    std::atomic<bool> inputCacheValid{false};
    std::vector<std::atomic<uint8_t>> inputCache;
    std::vector<std::unique_ptr<IBQorBusCard>> cards;
    // For each number of a kind, the card that serves it (none owned).
    std::vector<IBQorBusCard*> inputMap, outputMap, analogInMap, analogOutMap, variableMap;
    SimulIoImagePtr image;  // optional copy of the I/O values

    // The last fault code any QorBUS driver's pollError saw.
    static std::atomic<int> lastFaultSeen;

  protected:
    // Reads the inputs of card after card into the cache.
    void refreshInputsCardByCard();
    // Reads every card's inputs with one broadcast and lays them out card after card.
    void refreshInputsByBroadcast();
    // "P" on one card: positions and following errors of its axes below count.
    void readCardPositions(IBQorBusCard& card, int count, int* positions, int* errors);
    // The card whose axes contain driver axis k; card 0 when none does.
    IBQorBusCard& cardOfAxis(int k);
    // Identifies card after card and numbers them; with every card identified, builds the maps
    // and marks the driver initialised.
    void discoverCards(bool udp);
    // The broadcast "Z" that starts every card's clock together, with the answers dropped around it.
    void startCardsTogether();
    // The queue level that an answer reports after its first character ("Q=<hex>H"), if any.
    static bool reportedQueueLevel(const std::string& answer, int& level);
    // Scans the number after prefix with format ("%x" when none, or "%d").
    static bool scanValue(const char* text, const char* format, int& value);

    // Per-card answer counts and values of the motion stream's collections (the moving thread's
    // alone), sized once to the cards.
    int* answerCounts();
    int* answerValues();
    // Sizes what the motion stream works in, so that no motion allocates.
    void sizeMotionBuffers();

  private:
    // Sends every card's message and checks the acknowledgements; then starts or synchronises the
    // cards when the motion has reached that point.
    void sendMotionMessages(bool flush);
    // A card acknowledged a wrong sequence number: unless a late "OK" follows, its message goes
    // again. False when the stream must stop.
    bool recoverWrongSequence(unsigned card, int acknowledged);
    // Sends a card's message again until it is acknowledged; false when the stream must stop.
    bool repeatMessage(unsigned card);
    // After the messages went out: the start of a motion, or the clock check.
    void synchroniseAfterSend(bool flush, int ticksSent);
    // Three ticks that ask nothing, the last flushed.
    void pushRestingTicks();
    // The fullest queue the cards report, or -1 for no cards; false when the poll failed.
    bool pollQueueLevels(int target, int& level);

    // Whether the per-card values may be collected: a positive count and no card with a fault other
    // than drives off.
    bool cardsCanCollect(int n, const void* values) const;
    // Broadcasts request and collects one value per card after prefix; false when not every card
    // answered.
    bool collectValues(const char* request, const char* prefix, const char* format, std::vector<int>& counts,
                       std::vector<int>& values);
    std::vector<int> answerCounts_, answerValues_;
    std::vector<int> restingTick_;  // zero values for every axis
};

// Asks a card what it has ("G") and which firmware it runs ("V"), holding its lock across both.
void identifyCard(IBQorBusCard& card);

// Takes every card lock in card order; releases them in reverse.
class AllCardsLock {
  public:
    explicit AllCardsLock(IBQorBusDriver& driver);
    ~AllCardsLock();
    AllCardsLock(const AllCardsLock&) = delete;
    AllCardsLock& operator=(const AllCardsLock&) = delete;

  private:
    IBQorBusDriver& driver_;
};
