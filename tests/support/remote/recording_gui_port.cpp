#include "tests/support/remote/recording_gui_port.h"

namespace testsupport {

RecordingGuiPort::RecordingGuiPort() : previous_(g_gui_port) {
    g_gui_port = this;
}

RecordingGuiPort::~RecordingGuiPort() {
    g_gui_port = previous_;
}

void RecordingGuiPort::runAndWait(std::function<void()> work) {
    record("runAndWait");
    work();
}

void RecordingGuiPort::post(std::function<void()> work) {
    record("post");
    work();
}

void RecordingGuiPort::showMessage(const std::string& text) {
    record("showMessage " + text);
}

std::vector<std::string> RecordingGuiPort::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

void RecordingGuiPort::record(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
}

}  // namespace testsupport
