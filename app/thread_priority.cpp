#include "app/thread_priority.h"

#include "platform/program_log.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Time-critical: above every thread of the normal policy, yet below the kernel's interrupt threads
// (real-time priority 50), which the drivers' sockets and serial lines need.
constexpr int kTimeCriticalPriority = 40;
// A nice value a little above normal: what "highest" means for a thread of the normal policy.
constexpr int kHighestNice = -2;

std::atomic<bool> g_priority_refusal_logged{false};

// Best effort: the first refusal is logged, the rest are ignored.
bool priorityTaken(int error) {
    if (error != 0 && !g_priority_refusal_logged.exchange(true)) {
        std::fprintf(g_log_file, "WARNING: thread priority refused: %s\n", std::strerror(error));
    }
    return error == 0;
}

bool setTimeCritical() {
    sched_param param{};
    param.sched_priority = kTimeCriticalPriority;
    return priorityTaken(pthread_setschedparam(pthread_self(), SCHED_FIFO, &param));
}

// The normal policy at a nice value (per thread on Linux).
bool setNormalPolicyNice(int nice) {
    sched_param param{};
    if (!priorityTaken(pthread_setschedparam(pthread_self(), SCHED_OTHER, &param))) {
        return false;
    }
    return priorityTaken(setpriority(PRIO_PROCESS, gettid(), nice) == 0 ? 0 : errno);
}

const char* schedulerPolicyName(int policy) {
    switch (policy) {
        case SCHED_FIFO:
            return "SCHED_FIFO";
        case SCHED_RR:
            return "SCHED_RR";
        default:
            return "SCHED_OTHER";
    }
}

}  // namespace

void raiseThreadPriority(bool log) {
    if (!setTimeCritical()) {
        setNormalPolicyNice(kHighestNice);
    }
    if (log) {
        logSchedulerPolicy();
    }
}

void setNormalThreadPriority(bool log) {
    if (!setNormalPolicyNice(0)) {
        setNormalPolicyNice(kHighestNice);
    }
    if (log) {
        logSchedulerPolicy();
    }
}

void logSchedulerPolicy() {
    int policy = SCHED_OTHER;
    sched_param param{};
    pthread_getschedparam(pthread_self(), &policy, &param);
    std::fprintf(g_log_file, "scheduler: %s\n", schedulerPolicyName(policy));
}
