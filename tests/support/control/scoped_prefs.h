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

    QorControlPrefs& operator*() { return *prefs_; }
    QorControlPrefs* operator->() { return prefs_.get(); }

  private:
    std::shared_ptr<QorControlPrefs> prefs_;
    std::shared_ptr<QorControlPrefs> previous_;
};

}  // namespace testsupport
