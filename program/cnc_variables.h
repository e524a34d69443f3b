// The preset variables a caller hands to a program record: each sets one numbered variable at the
// start of every read.
#pragma once

#include <vector>

// The variables that hold the length and the radius compensation of the tool in use.
constexpr int kToolLengthVar = 9000;
constexpr int kToolRadiusVar = 9001;

struct CncVariable {
    int number;
    double value;
};

using CncVariableList = std::vector<CncVariable>;
