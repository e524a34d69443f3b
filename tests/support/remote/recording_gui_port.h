// RecordingGuiPort: a GuiPort for tests of remote/ without a GUI. Every call leaves one line in the
// record ("runAndWait", "post", "postRetried", "showMessage TEXT", "reloadPreferences",
// "machineWorkHook 1" or "machineWorkHook 0", "requestThread"; editMode leaves none). Work runs
// once at once on the calling thread, or, made with ownThread, in order on a thread of the port's own as on
// the GTK thread: work that asks to run again goes behind the rest of the queue. It is g_gui_port
// while it lives.
#pragma once

#include "remote/gui_port.h"

#include <atomic>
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
    int editMode() override { return edit_mode_; }
    bool machineWorkHook(bool starting) override;
    bool requestThread(WorkerEntry entry, void* argument) override;
    // The remote job and inspection work leaves its name (and its argument) in the record and finds
    // nothing: no dialogs, no widgets, no selection.
    void loadJobFile(const std::string& path) override { record("loadJobFile " + path); }
    void downloadServerJob(int job) override { record("downloadServerJob " + std::to_string(job)); }
    void startJob() override { record("startJob"); }
    void serverJobRequest(int code) override { record("serverJobRequest " + std::to_string(code)); }
    std::vector<std::string> openDialogNames() override { return {}; }
    GuiLookup lookUpWidget(const std::string&, const std::string&) override { return GuiLookup::kNoDialog; }
    std::optional<std::string> formValue(const std::string&, const std::string&) override { return {}; }
    void setFormValues(const std::string&, const std::vector<std::string>&) override {
        record("setFormValues");
    }
    void emitWidgetSignal(const std::string&, const std::string& widget, const char* signal) override {
        record(std::string(signal) + " " + widget);
    }
    void deliverPointerEvent(const RemotePointerEvent&) override { record("deliverPointerEvent"); }
    std::vector<int> selectedLineIds() override { return {}; }

    // What reloadPreferences does; unset, it returns false.
    void setReload(std::function<bool()> reload);
    void setEditMode(int mode) { edit_mode_ = mode; }
    // What machineWorkHook does after its record; unset, it returns true. Called on the caller's
    // thread (a worker's too).
    void setWorkHook(std::function<bool(bool)> hook);
    // What starts a worker; unset, none can be started (requestThread returns false).
    void setLauncher(std::function<bool(WorkerEntry, void*)> launcher);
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
    std::function<bool(bool)> work_hook_;
    std::function<bool(WorkerEntry, void*)> launcher_;
    std::atomic<int> edit_mode_{0};
    std::deque<std::function<bool()>> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
    GuiPort* previous_;
};

}  // namespace testsupport
