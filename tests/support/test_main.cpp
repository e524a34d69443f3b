// The main of every test binary.
#include "tests/support/test_environment.h"

#include <gmock/gmock.h>

int main(int argc, char** argv) {
    testsupport::setUpTestEnvironment();
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
