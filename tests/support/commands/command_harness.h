// The set-up of an operator command's test: default preferences as currentPrefs(), a scratch folder as the
// current folder, the profile folder (USERPROFILE) and the drives' root (so "C:\" is its "c"), a
// recording controller as g_controller, and the launcher thread that starts workers. Everything
// comes back as it was when the harness goes, once the last worker has been joined.
#pragma once

#include "tests/support/control/scoped_prefs.h"
#include "tests/support/program/recording_controller.h"
#include "tests/support/temp_dir.h"

#include <string>

namespace testsupport {

class CommandHarness {
  public:
    CommandHarness();
    ~CommandHarness();
    CommandHarness(const CommandHarness&) = delete;
    CommandHarness& operator=(const CommandHarness&) = delete;

    RecordingController& controller() { return *controller_; }
    const std::string& folder() const { return folder_.path(); }
    // Where "C:\" maps to.
    std::string driveC() const { return folder_.file("drives/c"); }

  private:
    ScopedPrefs prefs_;
    TempDir folder_;
    ScopedEnv profile_;
    ScopedEnv drives_;
    std::string previousFolder_;
    RecordingController* controller_;
    QorControl* previousController_;
};

// Starts the worker launcher once per process, as main does.
void ensureWorkerLauncher();
// Joins the worker started last, so that no worker uses the controller any more.
void joinLastWorker();

}  // namespace testsupport
