/*
 * Counts the guards handed out on g_controller and swaps the controller only once that count is
 * back to zero. One mutex covers the pointer, both counts and the swapping flag. A swap has three
 * steps: close the door and wait for the guards under the lock, delete the old controller outside
 * it, then publish the next one, which reopens the door.
 */
#include "control/controller_use.h"

#include "control/controller.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#ifdef QOR_CHECK_WORK_HOLD
#include <pthread.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#endif

namespace {

std::mutex g_use_mutex;
std::condition_variable g_use_released;
int g_use_holders = 0;
// Either 0 or 1, since a second work guard is refused; the one holder is counted in g_use_holders
// too.
int g_work_holders = 0;
bool g_use_swapping = false;
std::atomic<unsigned> g_generation{0};

#ifdef QOR_CHECK_WORK_HOLD
// The thread that holds the one work guard; none while no one does.
std::atomic<std::thread::id> g_work_holder;

std::atomic<unsigned> g_work_refusals{0};

void noteWorkHolder(std::thread::id holder) {
    g_work_holder.store(holder, std::memory_order_release);
}

void noteWorkRefused() {
    g_work_refusals.fetch_add(1, std::memory_order_release);
}

[[noreturn]] void failWorkHold() {
    char name[32] = "?";
    pthread_getname_np(pthread_self(), name, sizeof name);
    const pid_t thread = gettid();
    std::fprintf(stderr,
                 "Work guard broken: thread \"%s\" (%d%s) sent a moving tick of the published controller "
                 "without holding the work guard, called from:\n",
                 name, int(thread), thread == getpid() ? ", the main thread" : "");
    __sanitizer_print_stack_trace();
    std::abort();
}
#else
void noteWorkHolder(std::thread::id) {}
void noteWorkRefused() {}
#endif

// g_controller is written under the lock and read there by every other thread but the tick check,
// which reads it without the lock.
void setPublished(QorControl* controller) {
    __atomic_store_n(&g_controller, controller, __ATOMIC_RELEASE);
}

// Under the lock: no new guard is handed out, the controller is taken away and every guard released.
QorControl* takeControllerAway(std::unique_lock<std::mutex>& lock) {
    g_use_swapping = true;
    QorControl* const old = g_controller;
    setPublished(nullptr);
    // The wait gives up the mutex, so destructors can count down meanwhile. A thread that still
    // holds a guard itself would wait here forever.
    g_use_released.wait(lock, [] { return g_use_holders == 0; });
    return old;
}

void publishController(QorControl* next) {
    std::lock_guard<std::mutex> lock(g_use_mutex);
    setPublished(next);
    g_use_swapping = false;
    // Goes up for a null controller too: a withdrawal followed by a replacement raises it by two.
    g_generation.fetch_add(1, std::memory_order_release);
}

}  // namespace

ControllerUse::ControllerUse(ControllerHold hold) : hold_(hold) {
    std::lock_guard<std::mutex> lock(g_use_mutex);
    const bool work = hold == ControllerHold::kWork;
    if (g_use_swapping || !g_controller || (work && g_work_holders > 0)) {
        if (work) {
            noteWorkRefused();
        }
        return;
    }
    controller_ = g_controller;
    ++g_use_holders;
    if (work) {
        ++g_work_holders;
        noteWorkHolder(std::this_thread::get_id());
        // Runs under g_use_mutex, so the controller's own locks are taken after it, never the
        // other way round.
        controller_->takeWorkHold();
    }
}

ControllerUse::~ControllerUse() {
    if (!controller_)
        return;
    if (hold_ == ControllerHold::kWork) {
        // Comes before the count drops, so the controller cannot be deleted while it performs a
        // stop left due, and before the lock, so other threads' guards need not wait for that.
        controller_->releaseWorkHold();
    }
    std::lock_guard<std::mutex> lock(g_use_mutex);
    if (hold_ == ControllerHold::kWork) {
        --g_work_holders;
        // Cleared under the lock, or it could wipe out the id of the next work holder.
        noteWorkHolder(std::thread::id());
    }
    if (--g_use_holders == 0)
        g_use_released.notify_all();
}

void ControllerUse::holdOnThisThread() const {
    if (controller_ && hold_ == ControllerHold::kWork) {
        noteWorkHolder(std::this_thread::get_id());
    }
}

#ifdef QOR_CHECK_WORK_HOLD
void requireWorkHold(const QorControl& controller) {
    const bool published = &controller == __atomic_load_n(&g_controller, __ATOMIC_ACQUIRE);
    if (published && g_work_holder.load(std::memory_order_acquire) != std::this_thread::get_id()) {
        failWorkHold();
    }
}

unsigned workGuardsRefused() {
    return g_work_refusals.load(std::memory_order_acquire);
}
#endif

bool workHere(const std::function<void(QorControl&)>& work) {
    const ControllerUse use(ControllerHold::kWork);
    // When the running mark is refused, the guard already taken is released on return.
    if (!use || !use->tryBeginWork(use->running)) {
        return false;
    }
    work(*use.get());
    use->endWork(use->running);
    return true;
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
        // Checked under the same lock that closes the door, so no work guard can slip in between.
        // Brief guards do not refuse the withdrawal; they are waited for.
        if (g_work_holders > 0)
            return false;
        old = takeControllerAway(lock);
    }
    delete old;
    // Needed even with no successor: it clears the swapping flag set by takeControllerAway.
    publishController(nullptr);
    return true;
}

unsigned controllerGeneration() {
    return g_generation.load(std::memory_order_acquire);
}
