/*
 * Installs a default record through setCurrentPrefs and reinstates the earlier one on destruction.
 */
#include "tests/support/control/scoped_prefs.h"

namespace testsupport {

ScopedPrefs::ScopedPrefs() : prefs_(std::make_shared<QorControlPrefs>()), previous_(currentPrefs()) {
    setCurrentPrefs(prefs_);
}

ScopedPrefs::~ScopedPrefs() {
    setCurrentPrefs(previous_);
}

QorControlPrefs* ScopedPrefs::current() const {
    const std::shared_ptr<QorControlPrefs> now = currentPrefs();
    // The local shared_ptr ends here, so the pointer is good only while the record is held
    // elsewhere.
    return now ? now.get() : prefs_.get();
}

}  // namespace testsupport
