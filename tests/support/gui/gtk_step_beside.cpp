#include "tests/support/gui/gtk_step_beside.h"

#include "tests/support/watchdog.h"

#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testsupport {

namespace {

// All of it lives as long as the process: GLib's own locks are unseen by the thread checker, so the
// GTK thread touches nothing the worker made before the lock below orders it, and after the step
// only the relaxed count.
std::mutex g_step_mutex;
std::condition_variable g_step_taken;
const std::function<void()>* g_step = nullptr;  // asked for and not yet taken by the GTK thread
std::atomic<unsigned> g_steps_ended{0};

gboolean runStep(gpointer) {
    std::function<void()> step;
    {
        std::lock_guard<std::mutex> lock(g_step_mutex);
        if (!g_step) {
            return FALSE;  // the worker gave up waiting
        }
        step = *g_step;
        g_step = nullptr;
        g_step_taken.notify_all();
    }
    step();
    g_steps_ended.fetch_add(1, std::memory_order_relaxed);
    return FALSE;
}

}  // namespace

bool runGtkStepBeside(const std::function<void()>& step) {
    const unsigned ended = g_steps_ended.load(std::memory_order_relaxed);
    {
        std::unique_lock<std::mutex> lock(g_step_mutex);
        g_step = &step;
        // At the timers' priority: an idle one could wait behind a test's timer that is always due.
        const guint source = g_idle_add_full(G_PRIORITY_DEFAULT, runStep, nullptr, nullptr);
        if (!g_step_taken.wait_for(lock, std::chrono::seconds(kWatchdogSeconds), [] { return !g_step; })) {
            g_step = nullptr;
            g_source_remove(source);
            return false;
        }
    }
    while (g_steps_ended.load(std::memory_order_relaxed) == ended) {
        std::this_thread::yield();
    }
    return true;
}

}  // namespace testsupport
