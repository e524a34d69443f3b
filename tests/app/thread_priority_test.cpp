// Thread priorities: whether or not the raise is granted (it needs a privilege), setting a thread back
// to normal leaves it on the normal policy, which the scheduler line reports.
#include "app/thread_priority.h"
#include "tests/support/control/scoped_log.h"

#include <gmock/gmock.h>

#include <thread>

namespace {

TEST(ThreadPriority, BackToNormalAfterARaiseReportsTheNormalPolicy) {
    testsupport::ScopedLog log;
    std::thread worker([] {
        raiseThreadPriority(false);
        setNormalThreadPriority(true);
    });
    worker.join();
    EXPECT_THAT(log.text(), testing::EndsWith("scheduler: SCHED_OTHER\n"));
}

}  // namespace
