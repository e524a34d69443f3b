// The measuring cycles on the tool sensor, which the operator commands provide; a program's measuring
// action calls them through this interface.
#pragma once

class ToolMeasuring {
  public:
    virtual ~ToolMeasuring() = default;
    // The current tool's radius and length by probe moves on the sensor, mm; negative on failure.
    // The length's probe position is the sensor's moved by offsetX, offsetY (mm), so that a head
    // tool beside the spindle stands over the sensor.
    virtual double measureToolRadius() = 0;
    virtual double measureToolLength(double offsetX, double offsetY) = 0;
};

// Filled by the operator commands; none: every measurement fails.
extern ToolMeasuring* g_tool_measuring;
