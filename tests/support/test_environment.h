// The environment every test binary runs in, set up by its main before the tests.
#pragma once

namespace testsupport {

// Numbers in files and texts always use '.', whatever the user's locale, so the tests run under the
// "C" numeric locale like the programs; SIGPIPE is ignored as in the programs; tests find their
// fixtures under the source tree (QOR_SOURCE_DIR) and draw with Mesa's software GL; the sanitizer
// options of the binary are exported so that every program a test starts runs with them.
void setUpTestEnvironment();

}  // namespace testsupport
