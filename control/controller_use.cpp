#include "control/controller_use.h"

#include "control/controller.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

std::mutex g_use_mutex;
std::condition_variable g_use_released;
int g_use_holders = 0;
bool g_use_swapping = false;
std::atomic<unsigned> g_generation{0};

}  // namespace

ControllerUse::ControllerUse() {
    std::lock_guard<std::mutex> lock(g_use_mutex);
    if (g_use_swapping || !g_controller)
        return;
    controller_ = g_controller;
    ++g_use_holders;
}

ControllerUse::~ControllerUse() {
    if (!controller_)
        return;
    std::lock_guard<std::mutex> lock(g_use_mutex);
    if (--g_use_holders == 0)
        g_use_released.notify_all();
}

void replaceController(QorControl* next) {
    QorControl* old = nullptr;
    {
        std::unique_lock<std::mutex> lock(g_use_mutex);
        g_use_swapping = true;
        old = g_controller;
        g_controller = nullptr;
        g_use_released.wait(lock, [] { return g_use_holders == 0; });
    }
    // Deleted outside the lock: the controller's destructor may stop threads that try to take a guard.
    delete old;
    std::lock_guard<std::mutex> lock(g_use_mutex);
    g_controller = next;
    g_use_swapping = false;
    g_generation.fetch_add(1, std::memory_order_release);
}

unsigned controllerGeneration() {
    return g_generation.load(std::memory_order_acquire);
}
