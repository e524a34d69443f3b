// The preset variables a caller hands to a program record: each sets one numbered variable at the
// start of every read.
#pragma once

#include <vector>

struct CncVariable {
    int number;
    double value;
};

using CncVariableList = std::vector<CncVariable>;
