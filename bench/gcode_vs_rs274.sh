#!/usr/bin/env bash
# Times cncdump against rs274 -g, the stand-alone interpreter of Debian's package linuxcnc-uspace, on
# the reading benchmark's 1,000,000-line program, both writing their trace to a file, in one run, and
# prints each one's time and peak memory and the ratio (goal: cncdump at least 3 times as fast).
# It installs nothing: without rs274 it says so and times cncdump alone.
# Usage: bench/gcode_vs_rs274.sh [BUILD_DIR]   (default build/bench, a Release build with QOR_BENCH=ON)
set -euo pipefail

build=${1:-build/bench}
for program in "$build/tools/cncdump/cncdump" "$build/bench/gcode_bench_program"; do
    if [[ ! -x $program ]]; then
        echo "gcode_vs_rs274: $program is missing; build $build first (make bench)" >&2
        exit 1
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/gcode_bench_program" > "$work/program.ngc"

# Runs a command with its trace in a file; prints "seconds peak_KiB" (time's last line: an exit
# status other than 0 comes on a line before it).
measure() {
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" > "$work/trace" 2> "$work/errors" || true
    tail -n 1 "$work/time"
}

read -r ours_s ours_kb < <(measure "$build/tools/cncdump/cncdump" "$work/program.ngc")
printf '%-10s %8.2f s %8d MiB\n' cncdump "$ours_s" $((ours_kb / 1024))
if ! command -v rs274 > /dev/null; then
    echo "rs274 is not installed (Debian package linuxcnc-uspace): nothing to compare with"
    exit 0
fi
read -r theirs_s theirs_kb < <(measure rs274 -g "$work/program.ngc")
printf '%-10s %8.2f s %8d MiB\n' "rs274 -g" "$theirs_s" $((theirs_kb / 1024))
awk -v ours="$ours_s" -v theirs="$theirs_s" \
    'BEGIN { printf "cncdump is %.2f times as fast as rs274 -g (goal: at least 3)\n", theirs / ours }'
