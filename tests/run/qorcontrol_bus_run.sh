#!/usr/bin/env bash
# qorcontrol as a user runs it on one simulated QorBUS-UDP card (the tests' qorbus_sim_peer), with the
# spindle-current limit on and a current input, the job's spindle on (frame_spindle.cnc: samples/
# frame.cnc with M3 and M5), "-n -x" and QORCONTROL_SCREENSHOT as scripts/run_qorcontrol.sh runs the
# demo job; with a soft-PLC library the window's PLC cycle runs beside the job too. Then a short cut
# (spindle_cut.cnc) twice, the card's current input first under the limit, then over it: the feed
# falls, so the same cut takes the card more than twice the ticks. The cut's tool comes after one of
# the second spindle, so its selection reads the first spindle's current on the job's own thread: the
# limit acts however seldom the window's sampler gets to ask. Meant for the ThreadSanitizer build: any
# report fails the run, as does a run that ends without the picture of the window it owes.
# Usage: tests/run/qorcontrol_bus_run.sh QORCONTROL QORBUS_SIM_PEER [PLC_LIBRARY]
set -uo pipefail
program=$1
peer=$2
plc=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
work=$(mktemp -d) || exit 1
peerPid=
trap '[ -n "$peerPid" ] && kill "$peerPid" 2>/dev/null; rm -rf "$work"' EXIT
export TSAN_OPTIONS="suppressions=$top/tests/support/tsan.supp ${TSAN_OPTIONS:-}"
export LIBGL_ALWAYS_SOFTWARE=1

# runJob NAME JOB A0: the program runs JOB on a card whose current input answers A0 (raw; the profile
# reads 100 a unit against a limit of 50); sets ticks to the motion ticks the card took.
runJob() {
    local name=$1 job=$2 analog=$3
    local run="$work/$name"
    mkdir -p "$run/profile" "$run/drives/c/vantrel"
    "$peer" 1 "$analog" >"$run/peer.out" &
    peerPid=$!
    for _ in $(seq 100); do
        grep -q "port" "$run/peer.out" 2>/dev/null && break
        sleep 0.1
    done
    local port
    port=$(sed -n 's/^qorbus_sim_peer: port \([0-9]*\)$/\1/p' "$run/peer.out")
    [ -n "$port" ] || { echo "qorbus_sim_peer named no port"; exit 1; }
    cp -r "$top/canned_cycles" "$top/pixmaps" "$run/drives/c/vantrel/"
    sed -e "s|@PORT@|$port|" -e "s|@PLC_ENABLED@|$([ -n "$plc" ] && echo True || echo False)|" \
        -e "s|@PLC@|$plc|" "$here/spindle_current_bus.rc.in" >"$run/profile/qorcontrol.rc"
    local screenshot="$run/screenshot.png"
    QORCONTROL_DRIVES="$run/drives" USERPROFILE="$run/profile" QORCONTROL_SCREENSHOT="$screenshot" \
        env -u DISPLAY timeout 600 xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" \
        "$program" -n -x "$here/$job" >"$run/out" 2>&1
    local status=$?
    kill "$peerPid"
    wait "$peerPid"
    peerPid=
    ticks=$(sed -n 's/^qorbus_sim_peer: \([0-9]*\) ticks$/\1/p' "$run/peer.out")
    local reports picture pictureStatus
    reports=$(grep -c "WARNING: ThreadSanitizer" "$run/out")
    picture=$(/usr/bin/python3 "$top/scripts/check_window_picture.py" "$screenshot")
    pictureStatus=$?
    if [ "$status" -ne 0 ] || [ "$reports" -ne 0 ] || [ "$pictureStatus" -ne 0 ] || [ -z "$ticks" ]; then
        cat "$run/out"
        tail -n 30 "$run/drives/c/vantrel/logs/qorcontrol.log" 2>/dev/null
        echo "qorcontrol on the simulated card ($job, current input $analog): status $status," \
            "$reports ThreadSanitizer reports, screenshot: $picture"
        exit 1
    fi
}

runJob frame frame_spindle.cnc 0
echo "qorcontrol on the simulated card: the job ran to its end, no ThreadSanitizer report"
runJob cutUnder spindle_cut.cnc 0
under=$ticks
runJob cutOver spindle_cut.cnc 6000
over=$ticks
if [ "$over" -le $((2 * under)) ]; then
    echo "the cut took the card $over ticks with the current over its limit, $under under it:" \
        "the feed was not lowered"
    exit 1
fi
echo "the cut took the card $over ticks with the current over its limit, $under under it"
