#include "drivers/logic_input.h"

#include "drivers/driver.h"

namespace {

bool readOperand(IBDriver& driver, int operand) {
    if (operand < kOutputOperandBase) {
        return driver.readInput(unsigned(operand), nullptr);
    }
    return driver.readOutput(unsigned(operand - kOutputOperandBase), true);
}

}  // namespace

bool IBLogicInput::read(IBDriver& driver) {
    if (busy) {
        return value;
    }
    busy = true;
    // The built-in && and || give each function's reading order: b is read only when a leaves the
    // result open. The two comparisons need both, b first.
    auto a = [&] { return readOperand(driver, operandA); };
    auto b = [&] { return readOperand(driver, operandB); };
    switch (function) {
        case 0:
            value = false;
            break;
        case 1:
            value = true;
            break;
        case 2:
            value = a();
            break;
        case 3:
            value = !a();
            break;
        case 4:
            value = b();
            break;
        case 5:
            value = !b();
            break;
        case 6:
            value = a() && b();
            break;
        case 7:
            value = a() || b();
            break;
        case 8: {
            const bool vb = b();
            value = a() != vb;
            break;
        }
        case 9: {
            const bool vb = b();
            value = a() == vb;
            break;
        }
        case 10:
            value = !a() && b();
            break;
        case 11:
            value = a() && !b();
            break;
        case 12:
            value = !a() || b();
            break;
        case 13:
            value = a() || !b();
            break;
        default:
            break;  // an unknown function keeps the last value
    }
    busy = false;
    if (negate) {
        value = !value;
    }
    return value;
}

bool IBLogicInput::isValid(const IBDriver& driver) const {
    std::vector<bool> underCheck(driver.virtualInputs.size());
    return operandsExist(driver, underCheck);
}

bool IBLogicInput::operandsExist(const IBDriver& driver, std::vector<bool>& underCheck) const {
    switch (function) {
        case 0:
        case 1:
            return true;
        case 2:
        case 3:
            return operandExists(driver, operandA, underCheck);
        case 4:
        case 5:
            return operandExists(driver, operandB, underCheck);
        default:
            return operandExists(driver, operandA, underCheck) && operandExists(driver, operandB, underCheck);
    }
}

bool IBLogicInput::operandExists(const IBDriver& driver, int operand, std::vector<bool>& underCheck) const {
    if (operand < kOutputOperandBase) {
        return driver.isInputValid(unsigned(operand), underCheck);
    }
    return operand < driver.getNumOutputs() + kOutputOperandBase;
}
