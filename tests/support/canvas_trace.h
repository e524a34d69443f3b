// The calls a RecordingCanvas logged as text, one line per call: the name, the numbers, then the
// points as x,y,z. Golden traces of drawings are kept in this form.
#pragma once

#include "tests/support/recording_canvas.h"

#include <cstdio>
#include <string>
#include <vector>

namespace testsupport {

inline std::string canvasTrace(const std::vector<CanvasCall>& calls) {
    std::string text;
    char number[64];
    for (const CanvasCall& call : calls) {
        text += call.name;
        for (double value : call.values) {
            snprintf(number, sizeof number, " %.6g", value);
            text += number;
        }
        for (const point3d& p : call.points) {
            snprintf(number, sizeof number, " %.6g,%.6g,%.6g", p.x, p.y, p.z);
            text += number;
        }
        text += '\n';
    }
    return text;
}

// The calls of one name, in order.
inline std::vector<CanvasCall> callsNamed(const std::vector<CanvasCall>& calls, const std::string& name) {
    std::vector<CanvasCall> found;
    for (const CanvasCall& call : calls) {
        if (call.name == name) {
            found.push_back(call);
        }
    }
    return found;
}

}  // namespace testsupport
