// Virtual inputs: inputs numbered from 500 whose state is a boolean function of two other inputs or
// outputs of the driver chain.
//
// The head driver holds the table (the controller fills it from the preferences). An operand below
// 1000 is an input number, which may itself be a virtual input; an operand of 1000 or more is the
// state of output (operand - 1000). Functions read their operands lazily, in a fixed order, so an
// operand that cannot change the result is never read: on a field bus every read is an exchange.
#pragma once

#include <vector>

class IBDriver;

// Input number of the first virtual input on the driver that holds the table.
constexpr unsigned kFirstVirtualInput = 500;
// Operands from here on read back a digital output instead of an input.
constexpr int kOutputOperandBase = 1000;

// busy and value are read and written whole (loadShared, storeShared): the wait and the command
// server read the same records on their threads.
struct IBLogicInput {
    bool busy;     // set while this record is evaluated (the cycle check keeps its own per thread)
    int operandA;  // operand number a
    int operandB;  // operand number b
    int function;  // boolean function 0 .. 13
    bool negate;   // invert the result
    bool value;    // the last result, after inversion

    // Evaluates the function with the operands read through driver. A record met again while the
    // same thread evaluates it (a cycle of virtual inputs) answers its last value instead of
    // recursing, which is also what lets a virtual input hold itself on. Another thread's read of the
    // record meanwhile is evaluated in full.
    bool read(IBDriver& driver);
    // The operands that the function uses exist on driver.
    bool isValid(const IBDriver& driver) const;

  private:
    friend class IBDriver;
    // underCheck marks the virtual inputs whose check is under way further up the call.
    bool operandsExist(const IBDriver& driver, std::vector<bool>& underCheck) const;
    bool operandExists(const IBDriver& driver, int operand, std::vector<bool>& underCheck) const;
};
