// The set-up of the worker-thread tests: the launcher thread running (started once, detached, as main
// starts it), default preferences, and a recording controller as g_controller, taken away again once
// the last worker has been joined.
#pragma once

#include "tests/support/control/scoped_prefs.h"
#include "tests/support/program/recording_controller.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <functional>
#include <memory>

namespace workertest {

// Starts the launcher on first use.
void ensureLauncher();
// Joins the worker started last (a start joins its predecessor), so nothing uses the controller.
void joinLastWorker();
// A GTK timeout calling tick every ms while tick answers true; removed at the latest when it goes.
class ScopedTimeout {
  public:
    ScopedTimeout(unsigned ms, std::function<bool()> tick);
    ~ScopedTimeout();
    ScopedTimeout(const ScopedTimeout&) = delete;
    ScopedTimeout& operator=(const ScopedTimeout&) = delete;

  private:
    static gboolean fire(gpointer self);
    std::function<bool()> tick_;
    guint source_;
};

class WorkerFixture : public ::testing::Test {
  protected:
    WorkerFixture();
    ~WorkerFixture() override;

    // The controller leaves g_controller: workers then find none.
    void withoutController();

    testsupport::ScopedPrefs prefs;
    std::unique_ptr<testsupport::RecordingController> controller;
};

}  // namespace workertest
