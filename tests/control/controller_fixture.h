// The set-up every controller test starts from: default preferences as currentPrefs() (Null Driver, no
// device marker), the virtual clock with the tick rate preset to its rate, the log in a file of its
// own, and the mapped drives in a scratch folder.
#pragma once

#include "control/controller.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/control/virtual_clock.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace testsupport {

class ControllerTest : public ::testing::Test {
  protected:
    ControllerTest() : drivesEnv_("QORCONTROL_DRIVES", drives.path()) {
        g_tsc_ticks_per_second = clock.rate();
        prefs->driver_type = 0;
        prefs->interface_base_port = 0;
    }
    ~ControllerTest() override { g_tsc_ticks_per_second = -1; }

    TempDir drives;
    VirtualClock clock;
    ScopedPrefs prefs;
    ScopedLog log;

  private:
    ScopedEnv drivesEnv_;
};

}  // namespace testsupport
