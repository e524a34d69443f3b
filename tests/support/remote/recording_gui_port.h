// RecordingGuiPort: a GuiPort for tests of remote/ without a GUI. Work runs at once on the calling
// thread, and every call leaves one line in the record ("runAndWait", "post", "showMessage TEXT").
// It is g_gui_port while it lives.
#pragma once

#include "remote/gui_port.h"

#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class RecordingGuiPort : public GuiPort {
  public:
    RecordingGuiPort();
    ~RecordingGuiPort() override;

    void runAndWait(std::function<void()> work) override;
    void post(std::function<void()> work) override;
    void showMessage(const std::string& text) override;

    std::vector<std::string> calls() const;

  private:
    void record(const std::string& call);

    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    GuiPort* previous_;
};

}  // namespace testsupport
