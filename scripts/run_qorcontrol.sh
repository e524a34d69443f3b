#!/usr/bin/env bash
# qorcontrol itself on the demo profile (samples/profile: the Null Driver's simulated machine, no forced
# homing, the clock rate preset) with a sample job: "-n" keeps the saved position instead of homing,
# "-x" starts the job at once, and QORCONTROL_SCREENSHOT makes the program save its main window at the
# end of the job and quit. It runs on a virtual display (xvfb-run), so no screen is needed, inside a
# time limit: a message waiting for OK would otherwise hold it for ever. The script ends with the
# program's status, or with 1 when the program ended with 0 but without that picture.
# Usage: scripts/run_qorcontrol.sh BUILD_DIR
set -uo pipefail
build=${1:-build/release}
top=$(cd "$(dirname "$0")/.." && pwd)
run="$top/build/run/qorcontrol"
job="$top/samples/frame.cnc"
rm -rf "$run"
mkdir -p "$run/profile" "$run/drives/c/vantrel"
cp -r "$top/canned_cycles" "$top/pixmaps" "$run/drives/c/vantrel/"
cp "$top/samples/profile/qorcontrol.rc" "$run/profile/"
export QORCONTROL_DRIVES="$run/drives" USERPROFILE="$run/profile" LIBGL_ALWAYS_SOFTWARE=1
export QORCONTROL_SCREENSHOT="$top/build/run/screenshot.png"
rm -f "$QORCONTROL_SCREENSHOT"

echo "== qorcontrol -n -x samples/frame.cnc on the demo profile (samples/profile), under xvfb-run"
env -u DISPLAY timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" \
    "$top/$build/app/qorcontrol" -n -x "$job"
status=$?
echo "qorcontrol exited with status $status."
if verdict=$(/usr/bin/python3 "$top/scripts/check_window_picture.py" "$QORCONTROL_SCREENSHOT"); then
    echo "Its main window at the end of the job: build/run/screenshot.png"
else
    echo "The program ended without the picture of its main window at the job's end: $verdict"
    [ "$status" -ne 0 ] || status=1
fi
echo "The position it saved at exit (the program's last point), from build/run/qorcontrol/profile/qorcontrol.rc:"
gzip -dcf "$run/profile/qorcontrol.rc" | grep -o '<point3d name="saved_position"[^>]*>' || echo "(none saved)"
echo "The log's tail (build/run/qorcontrol/drives/c/vantrel/logs/qorcontrol.log):"
tail -n 15 "$run/drives/c/vantrel/logs/qorcontrol.log"
[ -s "$run/drives/c/vantrel/logs/qorcontrol.log" ] || echo "(empty: nothing went wrong)"
exit $status
