#include "control/controller_use.h"

#include "control/controller.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

std::mutex g_use_mutex;
std::condition_variable g_use_released;
int g_use_holders = 0;
int g_work_holders = 0;
bool g_use_swapping = false;
std::atomic<unsigned> g_generation{0};

// Under the lock: no new guard is handed out, the controller is taken away and every guard released.
QorControl* takeControllerAway(std::unique_lock<std::mutex>& lock) {
    g_use_swapping = true;
    QorControl* const old = g_controller;
    g_controller = nullptr;
    g_use_released.wait(lock, [] { return g_use_holders == 0; });
    return old;
}

void publishController(QorControl* next) {
    std::lock_guard<std::mutex> lock(g_use_mutex);
    g_controller = next;
    g_use_swapping = false;
    g_generation.fetch_add(1, std::memory_order_release);
}

}  // namespace

ControllerUse::ControllerUse(ControllerHold hold) : hold_(hold) {
    std::lock_guard<std::mutex> lock(g_use_mutex);
    const bool work = hold == ControllerHold::kWork;
    if (g_use_swapping || !g_controller || (work && g_work_holders > 0))
        return;
    controller_ = g_controller;
    ++g_use_holders;
    if (work) {
        ++g_work_holders;
        controller_->takeWorkHold();
    }
}

ControllerUse::~ControllerUse() {
    if (!controller_)
        return;
    if (hold_ == ControllerHold::kWork) {
        controller_->releaseWorkHold();
    }
    std::lock_guard<std::mutex> lock(g_use_mutex);
    if (hold_ == ControllerHold::kWork)
        --g_work_holders;
    if (--g_use_holders == 0)
        g_use_released.notify_all();
}

void replaceController(QorControl* next) {
    QorControl* old = nullptr;
    {
        std::unique_lock<std::mutex> lock(g_use_mutex);
        old = takeControllerAway(lock);
    }
    // Deleted outside the lock: the controller's destructor may stop threads that try to take a guard.
    delete old;
    publishController(next);
}

bool withdrawIdleController() {
    QorControl* old = nullptr;
    {
        std::unique_lock<std::mutex> lock(g_use_mutex);
        if (g_work_holders > 0)
            return false;
        old = takeControllerAway(lock);
    }
    delete old;
    publishController(nullptr);
    return true;
}

unsigned controllerGeneration() {
    return g_generation.load(std::memory_order_acquire);
}
