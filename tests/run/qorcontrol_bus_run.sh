#!/usr/bin/env bash
# qorcontrol as a user runs it on one simulated QorBUS-UDP card (the tests' qorbus_sim_peer), with the
# spindle-current limit on and a current input, the job's spindle on (frame_spindle.cnc: samples/
# frame.cnc with M3 and M5), "-n -x" and QORCONTROL_SCREENSHOT as scripts/run_qorcontrol.sh runs the
# demo job; with a soft-PLC library the window's PLC cycle runs beside the job too. Meant for the
# ThreadSanitizer build: any report fails the run.
# Usage: tests/run/qorcontrol_bus_run.sh QORCONTROL QORBUS_SIM_PEER [PLC_LIBRARY]
set -uo pipefail
program=$1
peer=$2
plc=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
run=$(mktemp -d) || exit 1
peerOut="$run/peer.out"
"$peer" >"$peerOut" &
peerPid=$!
trap 'kill "$peerPid" 2>/dev/null; wait "$peerPid" 2>/dev/null; rm -rf "$run"' EXIT
for _ in $(seq 100); do
    grep -q "port" "$peerOut" 2>/dev/null && break
    sleep 0.1
done
port=$(sed -n 's/^qorbus_sim_peer: port \([0-9]*\)$/\1/p' "$peerOut")
[ -n "$port" ] || { echo "qorbus_sim_peer named no port"; exit 1; }
mkdir -p "$run/profile" "$run/drives/c/vantrel"
cp -r "$top/canned_cycles" "$top/pixmaps" "$run/drives/c/vantrel/"
sed -e "s|@PORT@|$port|" -e "s|@PLC_ENABLED@|$([ -n "$plc" ] && echo True || echo False)|" -e "s|@PLC@|$plc|" \
    "$here/spindle_current_bus.rc.in" >"$run/profile/qorcontrol.rc"
export QORCONTROL_DRIVES="$run/drives" USERPROFILE="$run/profile" LIBGL_ALWAYS_SOFTWARE=1
export QORCONTROL_SCREENSHOT="$run/screenshot.png"
export TSAN_OPTIONS="suppressions=$top/tests/support/tsan.supp ${TSAN_OPTIONS:-}"
env -u DISPLAY timeout 600 xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" \
    "$program" -n -x "$here/frame_spindle.cnc" >"$run/out" 2>&1
status=$?
reports=$(grep -c "WARNING: ThreadSanitizer" "$run/out")
if [ "$status" -ne 0 ] || [ "$reports" -ne 0 ] || [ ! -f "$QORCONTROL_SCREENSHOT" ]; then
    cat "$run/out"
    tail -n 30 "$run/drives/c/vantrel/logs/qorcontrol.log" 2>/dev/null
    echo "qorcontrol on the simulated card: status $status, $reports ThreadSanitizer reports," \
        "screenshot $([ -f "$QORCONTROL_SCREENSHOT" ] && echo saved || echo missing)"
    exit 1
fi
echo "qorcontrol on the simulated card: the job ran to its end, no ThreadSanitizer report"
