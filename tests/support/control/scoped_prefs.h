// ScopedPrefs: a fresh set of default preferences as currentPrefs() for one test; the record held before
// comes back when it ends.
#pragma once

#include "config/qorcontrol_prefs.h"

#include <memory>

namespace testsupport {

class ScopedPrefs {
  public:
    ScopedPrefs();
    ~ScopedPrefs();
    ScopedPrefs(const ScopedPrefs&) = delete;
    ScopedPrefs& operator=(const ScopedPrefs&) = delete;

    // The record current now: a command that publishes an edited copy makes the copy the one a test
    // reads and sets (the test's own record while none is current).
    QorControlPrefs& operator*() { return *current(); }
    QorControlPrefs* operator->() { return current(); }

  private:
    QorControlPrefs* current() const;

    std::shared_ptr<QorControlPrefs> prefs_;
    std::shared_ptr<QorControlPrefs> previous_;
};

}  // namespace testsupport
