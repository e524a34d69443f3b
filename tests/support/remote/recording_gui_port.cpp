/*
 * Stands in for the GUI thread: a call is logged, then its work runs inline or goes through queue_
 * to serve() on the port's own thread. One mutex guards the log, the queue, the hooks and the
 * flags, and one condition variable carries every wakeup: new work, finished work, give-up checks
 * and shutdown. Work and hooks run with the mutex released, so they may call back into the port.
 */
#include "tests/support/remote/recording_gui_port.h"

#include <chrono>
#include <memory>

namespace testsupport {

RecordingGuiPort::RecordingGuiPort(bool ownThread) : previous_(g_gui_port) {
    if (ownThread) {
        thread_ = std::thread([this] { serve(); });
    }
    g_gui_port = this;
}

RecordingGuiPort::~RecordingGuiPort() {
    if (thread_.joinable()) {
        // Work that keeps asking to run again keeps the queue filled, so destruction waits here
        // until it returns false.
        drain();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    g_gui_port = previous_;
}

bool RecordingGuiPort::runAndWait(std::function<void()> work, std::function<bool()> giveUp) {
    record("runAndWait");
    if (!thread_.joinable()) {
        work();
        return true;
    }
    // Shared, because after a give-up this call returns while the queued work may still run and
    // set the flag.
    auto done = std::make_shared<bool>(false);
    enqueue([this, done, work = std::move(work)] {
        work();
        // Set under the mutex so the waiter cannot miss it between its check and its sleep;
        // serve() notifies once this returns.
        std::lock_guard<std::mutex> lock(mutex_);
        *done = true;
        return false;
    });
    std::unique_lock<std::mutex> lock(mutex_);
    // giveUp runs with mutex_ held, so it must not call port methods that lock it. It is asked
    // again only on a wakeup, hence wakeWaiters() after its answer changes.
    changed_.wait(lock, [&] { return *done || giveUp(); });
    return *done;
}

void RecordingGuiPort::wakeWaiters() {
    std::lock_guard<std::mutex> lock(mutex_);
    changed_.notify_all();
}

void RecordingGuiPort::post(std::function<void()> work) {
    record("post");
    enqueue([work = std::move(work)] {
        work();
        return false;
    });
}

void RecordingGuiPort::postRetried(std::function<bool()> work) {
    record("postRetried");
    enqueue(std::move(work));
}

void RecordingGuiPort::showMessage(const std::string& text) {
    record("showMessage " + text);
}

bool RecordingGuiPort::reloadPreferences() {
    record("reloadPreferences");
    std::function<bool()> reload;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copied out so that the hook runs unlocked and may itself record calls or replace
        // reload_.
        reload = reload_;
    }
    return reload ? reload() : false;
}

void RecordingGuiPort::setReload(std::function<bool()> reload) {
    std::lock_guard<std::mutex> lock(mutex_);
    reload_ = std::move(reload);
}

bool RecordingGuiPort::machineWorkHook(bool starting) {
    record(starting ? "machineWorkHook 1" : "machineWorkHook 0");
    std::function<bool(bool)> hook;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hook = work_hook_;
    }
    return hook ? hook(starting) : true;
}

bool RecordingGuiPort::requestThread(WorkerEntry entry, void* argument) {
    record("requestThread");
    std::function<bool(WorkerEntry, void*)> launcher;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        launcher = launcher_;
    }
    return launcher ? launcher(entry, argument) : false;
}

void RecordingGuiPort::setWorkHook(std::function<bool(bool)> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    work_hook_ = std::move(hook);
}

void RecordingGuiPort::setLauncher(std::function<bool(WorkerEntry, void*)> launcher) {
    std::lock_guard<std::mutex> lock(mutex_);
    launcher_ = std::move(launcher);
}

void RecordingGuiPort::drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

std::vector<std::string> RecordingGuiPort::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

void RecordingGuiPort::record(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
}

void RecordingGuiPort::enqueue(std::function<bool()> work) {
    if (!thread_.joinable()) {
        work();  // once: without a loop of its own nothing could run it again
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(work));
    }
    changed_.notify_all();
}

// The idle passes of a main loop: one piece of work at a time, in order. Work that asks to run again
// waits for new work or a moment, so a retry does not spin.
void RecordingGuiPort::serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // A stop request takes effect only once the queue is empty.
        if (stopping_ && queue_.empty()) {
            return;
        }
        std::function<bool()> work = std::move(queue_.front());
        queue_.pop_front();
        // The queue may now be empty while this work still runs; busy_ keeps drain() waiting for
        // it.
        busy_ = true;
        lock.unlock();
        const bool again = work();
        lock.lock();
        busy_ = false;
        if (again) {
            // With B queued behind a retrying A, the order becomes B, A without a pause; A alone
            // waits up to 1 ms, less if new work notifies.
            const bool alone = queue_.empty();
            queue_.push_back(std::move(work));
            if (alone) {
                changed_.wait_for(lock, std::chrono::milliseconds(1));
            }
        }
        changed_.notify_all();
    }
}

}  // namespace testsupport
