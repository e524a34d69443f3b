/*
 * Checks, installs and reads a driver's virtual inputs, whose values come from records instead of
 * the device. Numbers from kFirstVirtualInput up index the table, and virtualInput() does the
 * range check for both checking and reading. A validity check recurses through the operands of
 * each record.
 */
#include "drivers/driver.h"

IBDriver::~IBDriver() = default;

int IBDriver::getBufferMode() const {
    return 1;
}

bool IBDriver::isInputValid(unsigned n) const {
    std::vector<bool> underCheck(virtualInputs.size());
    return isInputValid(n, underCheck);
}

bool IBDriver::isInputValid(unsigned n, std::vector<bool>& underCheck) const {
    if (n < unsigned(getNumInputs())) {
        return true;
    }
    const IBLogicInput* record = virtualInput(n);
    if (!record) {
        return false;
    }
    const size_t index = n - kFirstVirtualInput;
    // Met again inside its own check: a cycle of virtual inputs, which reads its last value, so the
    // number is usable; checking on would never end.
    if (underCheck[index]) {
        return true;
    }
    underCheck[index] = true;
    const bool valid = record->operandsExist(*this, underCheck);
    // The mark covers only the path being checked. Left set, a second mention of an invalid input
    // would pass as a cycle.
    underCheck[index] = false;
    return valid;
}

void IBDriver::setVirtualInputs(std::vector<IBLogicInput> table) {
    for (IBLogicInput& record : table) {
        record.busy = false;
        record.value = false;
    }
    virtualInputs = std::move(table);
}

std::optional<bool> IBDriver::readVirtualInput(unsigned n) {
    if (!virtualInput(n)) {
        return std::nullopt;
    }
    return virtualInputs[n - kFirstVirtualInput].read(*this);
}

const IBLogicInput* IBDriver::virtualInput(unsigned n) const {
    // The lower bound is tested first because the unsigned subtraction would wrap round.
    if (n < kFirstVirtualInput || n - kFirstVirtualInput >= virtualInputs.size()) {
        return nullptr;
    }
    return &virtualInputs[n - kFirstVirtualInput];
}
