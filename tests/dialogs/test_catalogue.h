// While a TestCatalogue lives, the text domain "qorcontrol" reads the tests' own catalogue in the
// language "xx" (LANGUAGE under the C.UTF-8 locale; the plain "C" locale would ignore it).
#pragma once

#include "tests/support/temp_dir.h"

#include <optional>
#include <string>

namespace testsupport {

class TestCatalogue {
  public:
    TestCatalogue();
    ~TestCatalogue();
    TestCatalogue(const TestCatalogue&) = delete;
    TestCatalogue& operator=(const TestCatalogue&) = delete;

  private:
    std::optional<ScopedEnv> language_;
    std::string messagesLocale_;
};

}  // namespace testsupport
