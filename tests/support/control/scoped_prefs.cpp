#include "tests/support/control/scoped_prefs.h"

namespace testsupport {

ScopedPrefs::ScopedPrefs() : prefs_(std::make_unique<QorControlPrefs>()), previous_(g_prefs) {
    g_prefs = prefs_.get();
}

ScopedPrefs::~ScopedPrefs() {
    g_prefs = previous_;
}

}  // namespace testsupport
