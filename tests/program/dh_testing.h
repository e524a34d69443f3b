// Chains written as kinematics files for the tests, and the folder of the reference tables.
#pragma once

#include "program/dh_chain.h"

#include "tests/support/temp_dir.h"

#include <memory>
#include <string>

inline std::string programDataFile(const std::string& name) {
    return std::string(PROGRAM_TEST_DATA) + "/" + name;
}

// Loads the text as a kinematics file of its own.
inline std::unique_ptr<DhChain> chainFromText(const std::string& text) {
    testsupport::TempDir dir;
    const std::string path = dir.file("head.dh");
    testsupport::writeFile(path, text);
    return DhChain::load(path);
}
