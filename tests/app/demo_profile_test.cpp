// The demo profile that `make run` and the operator's guide use: what it sets lies on its own table.
#include "commands/engrave_frame.h"
#include "config/qorcontrol_prefs.h"
#include "tests/app/qorcontrol_process.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(DemoProfile, TheEngravingFrameLiesOnTheTable) {
    const std::unique_ptr<QorControlPrefs> prefs(QorControlPrefs::load(qortest::demoProfilePath().c_str()));
    ASSERT_TRUE(prefs);
    const EngraveFrame frame = engraveFrameCorners(prefs->engrave_center, prefs->engrave_dimensions,
                                                   prefs->engrave_mirror, prefs->engrave_rotation);
    for (const point3d& corner : frame.corners) {
        EXPECT_GE(corner.x, prefs->limit_min.x);
        EXPECT_LE(corner.x, prefs->limit_max.x);
        EXPECT_GE(corner.y, prefs->limit_min.y);
        EXPECT_LE(corner.y, prefs->limit_max.y);
    }
}

}  // namespace
