// Sets a work mark as a test's scenario needs it, through the controller's door as the work would.
#pragma once

#include "control/controller.h"

namespace testsupport {

inline void markWork(QorControl& controller, WorkMark& mark, bool on) {
    if (on) {
        controller.beginWork(mark);
    } else {
        controller.endWork(mark);
    }
}

}  // namespace testsupport
