#include "tests/drivers/melsec_plc_script.h"

#include <poll.h>

namespace testsupport {

namespace {

// Long enough for a request that the driver sends again after two silent sendings (1 s), even
// under the sanitizers.
constexpr int kFrameWaitMs = 5000;
// While the driver waits for a reply nothing more may come; this long is enough to see another
// thread's frame arrive.
constexpr int kQuietCheckMs = 10;

bool moreBytesArrive(int fd) {
    pollfd waiting{fd, POLLIN, 0};
    return poll(&waiting, 1, kQuietCheckMs) > 0;
}

}  // namespace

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
        if (frame.empty()) {
            return;
        }
        received_.push_back(frame);
        if (moreBytesArrive(line_.master())) {
            interleaved_ = true;
        }
        if (!step.reply.empty()) {
            line_.writeAtDevice(step.reply);
        }
    }
}

void ScriptedPlc::finish() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace testsupport
