/*
 * Builds the frames, replies and map texts of the tests and plays the PLC's side of a script. The
 * constructor starts a thread that takes the steps in order and fills received_ and interleaved_
 * without a lock. That works because the accessors for both join the thread before they read;
 * expectedFrames needs no join, as script_ stays unchanged.
 */
#include "tests/drivers/melsec_plc_script.h"

#include "drivers/melsec_driver.h"
#include "tests/support/watchdog.h"

#include <poll.h>

#include <chrono>
#include <cstdio>

namespace testsupport {

namespace {

// Every passing script gets each of its frames; the wait only ends a script whose frame never comes.
constexpr int kFrameWaitMs = kWatchdogMs;
// While the driver waits for a reply nothing more may come; this long is enough to see another
// thread's frame arrive.
constexpr int kQuietCheckMs = 10;
// The gap between the two writes of a split reply: far below the driver's byte wait.
constexpr int kSplitGapMs = 5;

bool moreBytesArrive(int fd) {
    pollfd waiting{fd, POLLIN, 0};
    // Only looks and consumes nothing. A time-out (0) and a failed poll (-1) both count as no
    // bytes.
    return poll(&waiting, 1, kQuietCheckMs) > 0;
}

}  // namespace

std::vector<char> melsecMapTexts(const std::map<unsigned, std::string>& replaced) {
    constexpr size_t kStride = IBMelSecNet::kAddressTextStride;
    std::vector<char> texts(IBMelSecNet::kIoCount * kStride, '\0');
    for (unsigned i = 0; i < IBMelSecNet::kIoCount; ++i) {
        auto found = replaced.find(IBMelSecNet::kFirstIo + i);
        char defaultText[16];
        // The device number is in hex and one above the index: index 0 gives X0001, index 23 gives
        // X0018.
        snprintf(defaultText, sizeof defaultText, "0:X%04X", i + 1);
        std::string text = found != replaced.end() ? found->second : defaultText;
        // Copies at most one byte less than the slot, so the zero fill always leaves a terminator;
        // longer text is cut.
        text.copy(&texts[i * kStride], kStride - 1);
    }
    return texts;
}

std::string enq(const std::string& text, const std::string& sum) {
    return "\x05" + text + sum;
}

std::string stx(const std::string& data, const std::string& sum) {
    return "\x02" + data + "\x03" + sum;
}

std::string ack(const std::string& stationAndPc) {
    return "\x06" + stationAndPc;
}

std::string nak(const std::string& stationAndPc, const std::string& errorCode) {
    return "\x15" + stationAndPc + errorCode;
}

// thread_ is the last member declared, so all that run uses exists before the thread starts. The
// line is held by reference and must outlive this object.
ScriptedPlc::ScriptedPlc(const PtyPair& line, std::vector<PlcStep> script)
    : line_(line), script_(std::move(script)), thread_([this] { run(); }) {}

ScriptedPlc::~ScriptedPlc() {
    finish();
}

const std::vector<std::string>& ScriptedPlc::received() {
    finish();
    return received_;
}

std::vector<std::string> ScriptedPlc::expectedFrames() const {
    std::vector<std::string> frames;
    for (const PlcStep& step : script_) {
        frames.push_back(step.expectedFrame);
    }
    return frames;
}

bool ScriptedPlc::sawInterleaving() {
    finish();
    return interleaved_;
}

void ScriptedPlc::run() {
    for (const PlcStep& step : script_) {
        std::string frame = line_.readAtDevice(step.expectedFrame.size(), kFrameWaitMs);
        // A missing frame ends the script, leaving received_ shorter than the expected list.
        if (frame.empty()) {
            return;
        }
        received_.push_back(frame);
        if (moreBytesArrive(line_.master())) {
            interleaved_ = true;
        }
        if (!step.reply.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(step.delayMs));
            // With splitAt 4, a 9-byte reply goes out as 4 and then 5 bytes; a split at or past
            // its end leaves a single write.
            const size_t first = step.splitAt != 0 ? step.splitAt : step.reply.size();
            line_.writeAtDevice(step.reply.substr(0, first));
            if (first < step.reply.size()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kSplitGapMs));
                line_.writeAtDevice(step.reply.substr(first));
            }
        }
    }
}

void ScriptedPlc::finish() {
    // Several callers end up here, but a thread can be joined only once.
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace testsupport
