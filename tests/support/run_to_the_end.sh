#!/bin/sh
# ctest's command for a test binary: runs it (the rest of the line), and fails a run that ended with
# status 0 before the binary's main saw its last test end. _exit(0) or quick_exit(0) inside a test, by
# the test or by the code under test, ends the process in a way no handler of its own sees, and ctest
# would count the tests after it, never run, as passed.
marker=$(mktemp) || exit 1
QOR_TESTS_END_MARKER=$marker "$@"
status=$?
if [ "$status" -eq 0 ] && [ ! -s "$marker" ]; then
    echo "The process ended before its last test had run." >&2
    status=1
fi
rm -f "$marker"
exit "$status"
