// A program record over a file of its own, for the tests of the record, its tokenizer and its
// expressions, with default preferences as currentPrefs().
#pragma once

#include "program/cnc_program.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class CncProgramTest : public ::testing::Test {
  protected:
    // A record of the given program text; nested and start as the constructor takes them.
    std::unique_ptr<CncProgram> program(const std::string& text = "",
                                        const CncVariableList* presets = nullptr, bool nested = false,
                                        const PathPoint* start = nullptr) {
        const std::string path = dir.file("program.cnc");
        EXPECT_TRUE(testsupport::writeFile(path, text));
        return std::make_unique<CncProgram>(path.c_str(), presets, nested, start, false);
    }

    testsupport::TempDir dir;
    testsupport::ScopedPrefs prefs;
};
