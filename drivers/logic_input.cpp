#include "drivers/logic_input.h"

#include "drivers/driver.h"
#include "drivers/shared_value.h"

namespace {

// The records that this thread is evaluating, innermost first, linked through the evaluations' own
// frames so that no read allocates. Meeting a record of this chain again is a cycle; a record that
// another thread is evaluating is no cycle of this one, so it is evaluated here too.
struct Evaluation {
    const IBLogicInput* record;
    const Evaluation* outer;
};
thread_local const Evaluation* innermost = nullptr;

bool evaluatedFurtherUp(const IBLogicInput* record) {
    for (const Evaluation* e = innermost; e; e = e->outer) {
        if (e->record == record) {
            return true;
        }
    }
    return false;
}

bool readOperand(IBDriver& driver, int operand) {
    if (operand < kOutputOperandBase) {
        return driver.readInput(unsigned(operand), nullptr);
    }
    return driver.readOutput(unsigned(operand - kOutputOperandBase), true);
}

}  // namespace

bool IBLogicInput::read(IBDriver& driver) {
    if (evaluatedFurtherUp(this)) {
        return loadShared(value);
    }
    const Evaluation mine{this, innermost};
    innermost = &mine;
    storeShared(busy, true);
    // The built-in && and || give each function's reading order: b is read only when a leaves the
    // result open. The two comparisons need both, b first.
    auto a = [&] { return readOperand(driver, operandA); };
    auto b = [&] { return readOperand(driver, operandB); };
    // An unknown function's own value stays the false the table was installed with; negating the
    // previous result instead would toggle the input at every read.
    bool own = false;
    switch (function) {
        case 0:
            own = false;
            break;
        case 1:
            own = true;
            break;
        case 2:
            own = a();
            break;
        case 3:
            own = !a();
            break;
        case 4:
            own = b();
            break;
        case 5:
            own = !b();
            break;
        case 6:
            own = a() && b();
            break;
        case 7:
            own = a() || b();
            break;
        case 8: {
            const bool vb = b();
            own = a() != vb;
            break;
        }
        case 9: {
            const bool vb = b();
            own = a() == vb;
            break;
        }
        case 10:
            own = !a() && b();
            break;
        case 11:
            own = a() && !b();
            break;
        case 12:
            own = !a() || b();
            break;
        case 13:
            own = a() || !b();
            break;
        default:
            break;
    }
    innermost = mine.outer;
    storeShared(busy, false);
    const bool result = negate ? !own : own;
    storeShared(value, result);
    return result;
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
