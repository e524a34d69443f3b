// FakeToolMeasuring: the measuring cycles of the operator commands as a test sets them. While it
// lives it is the installed g_tool_measuring; it counts the calls and answers the set results.
#pragma once

#include "program/tool_measuring.h"

namespace testsupport {

class FakeToolMeasuring : public ToolMeasuring {
  public:
    FakeToolMeasuring() : previous_(g_tool_measuring) { g_tool_measuring = this; }
    ~FakeToolMeasuring() override { g_tool_measuring = previous_; }
    FakeToolMeasuring(const FakeToolMeasuring&) = delete;
    FakeToolMeasuring& operator=(const FakeToolMeasuring&) = delete;

    double measureToolRadius() override {
        ++radiusCalls;
        return radius;
    }
    double measureToolLength(double offsetX, double offsetY) override {
        ++lengthCalls;
        lastOffsetX = offsetX;
        lastOffsetY = offsetY;
        return length;
    }

    double radius = -1;  // negative: the measurement fails
    double length = -1;
    int radiusCalls = 0;
    int lengthCalls = 0;
    double lastOffsetX = 0, lastOffsetY = 0;  // the length's last probe offset

  private:
    ToolMeasuring* previous_;
};

}  // namespace testsupport
