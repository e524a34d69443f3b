// The moves a recording controller was asked for, its other calls left out.
#pragma once

#include "tests/support/program/recording_controller.h"

#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::string> movesOf(const RecordingController& controller) {
    std::vector<std::string> found;
    for (const std::string& line : controller.trace()) {
        if (line.rfind("move", 0) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

}  // namespace testsupport
