// RecordingGuiPort: a GuiPort for tests of remote/ without a GUI. Every call leaves one line in the
// record ("runAndWait", "post", "postRetried", "showMessage TEXT", "reloadPreferences"). Work runs
// once at once on the calling thread, or, made with ownThread, in order on a thread of the port's own as on
// the GTK thread: work that asks to run again goes behind the rest of the queue. It is g_gui_port
// while it lives.
#pragma once

#include "remote/gui_port.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class RecordingGuiPort : public GuiPort {
  public:
    explicit RecordingGuiPort(bool ownThread = false);
    ~RecordingGuiPort() override;

    using GuiPort::runAndWait;
    bool runAndWait(std::function<void()> work, std::function<bool()> giveUp) override;
    void wakeWaiters() override;
    void post(std::function<void()> work) override;
    void postRetried(std::function<bool()> work) override;
    void showMessage(const std::string& text) override;
    bool reloadPreferences() override;

    // What reloadPreferences does; unset, it returns false.
    void setReload(std::function<bool()> reload);
    // Own thread: returns once every piece of work handed over so far has run to its end.
    void drain();
    std::vector<std::string> calls() const;

  private:
    void record(const std::string& call);
    void enqueue(std::function<bool()> work);
    void serve();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> calls_;
    std::function<bool()> reload_;
    std::deque<std::function<bool()>> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
    GuiPort* previous_;
};

}  // namespace testsupport
