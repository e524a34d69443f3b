// The controller's own operations for the soft PLC: its axis request and the extra inputs.
#include "control/controller.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr char kExtraIoDriver[] = "QorBUS-Serial";
constexpr unsigned kFirstExtraInput = 300;  // the extra serial-bus I/O numbers its inputs from here
}  // namespace

int QorControl::setPlcAxisRequest(char axis, int index, double value, int param1, int param2) {
    plcAxisRequest.store({axis, index, value, param1, param2});
    return param2;
}

// The first driver behind the head that is the extra serial-bus I/O answers, from one fresh read.
bool QorControl::readExtraInputs(int count, uint8_t* out) {
    if (count < 1 || !out || !driver) {
        return false;
    }
    IBDriver* extra = driver->next.get();
    while (extra && strcmp(extra->getName(), kExtraIoDriver) != 0) {
        extra = extra->next.get();
    }
    if (!extra) {
        return false;
    }
    count = std::min(count, extra->getNumInputs());
    extra->refreshInputs();
    if (!extra->inputsValid()) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        out[i] = extra->readInput(kFirstExtraInput + unsigned(i), nullptr);
    }
    extra->invalidateInputs();
    return true;
}
