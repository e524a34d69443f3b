#include "commands/measuring_routines.h"

#include "control/controller_use.h"
#include "program/tool_measuring.h"

namespace {

// A program's measuring action names no controller: the routines work on the one g_controller holds.
class SensorToolMeasuring : public ToolMeasuring {
  public:
    double measureToolRadius() override {
        ControllerUse use;
        return use ? ::measureToolRadius(*use.get()) : -1;
    }
    double measureToolLength(double offsetX, double offsetY) override {
        ControllerUse use;
        const ProbeOffset offset{offsetX, offsetY};
        return use ? ::measureToolLength(*use.get(), &offset) : -1;
    }
};

}  // namespace

void installToolMeasuring() {
    static SensorToolMeasuring measuring;
    g_tool_measuring = &measuring;
}
