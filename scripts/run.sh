#!/usr/bin/env bash
# The furthest end-to-end job the project can do so far, on the simulated machine.
# Usage: scripts/run.sh BUILD_DIR
set -euo pipefail
build=${1:-build/release}
echo "Built the libraries in $build."
echo "Nothing runs yet: neither qorcontrol nor kelvane can run a job so far (see README.md)."
