#!/usr/bin/env bash
# The furthest end-to-end jobs the project can do so far: kelvane converts sample drawings, with the
# demo report program of samples/bin on PATH (dxf2xml, the DXF filter both programs start by name, is on
# PATH too), and jobrun cuts sample jobs on the simulated machine. Everything written stays under
# build/run.
# Usage: scripts/run.sh BUILD_DIR
set -euo pipefail
build=${1:-build/release}
top=$(cd "$(dirname "$0")/.." && pwd)
run="$top/build/run"
rm -rf "$run"
mkdir -p "$run/profile" "$run/drives/c/vantrel/etc" "$run/drives/c/vantrel/data"
cp -r "$top/canned_cycles" "$top/pixmaps" "$run/drives/c/vantrel/"
cp "$top/samples/kelvane.xml" "$run/drives/c/vantrel/etc/"
"$top/$build/tools/make_ssfont/make_ssfont" /usr/share/hershey-fonts/futural.jhf "$run/drives/c/vantrel/data/ssfont.vmd"
export QORCONTROL_DRIVES="$run/drives" USERPROFILE="$run/profile" PATH="$top/$build/app:$top/samples/bin:$PATH"

echo "== kelvane samples/square.plt -> build/run/square_out.plt"
"$top/$build/converter/kelvane" "$top/samples/square.plt" "$run/square_out.plt"
echo "kelvane exited with status $?: it joined the strokes into one part of 100 x 100 mm and wrote it as HPGL:"
cat "$run/square_out.plt"
echo "== kelvane with xml_output set (samples/kelvane_cutjob.xml): samples/square.plt -> build/run/square_out.xml"
cp "$top/samples/kelvane_cutjob.xml" "$run/drives/c/vantrel/etc/kelvane.xml"
"$top/$build/converter/kelvane" "$top/samples/square.plt" "$run/square_out.xml"
echo "kelvane exited with status $?: it wrote the same part as a cut job:"
cat "$run/square_out.xml"
xmllint --noout "$run/square_out.xml"
echo "xmllint accepts the cut job."
echo "Outputs: the plot in build/run/square_out.plt, the cut job in build/run/square_out.xml."
echo "== kelvane -dxf with read_dxf_text set (samples/kelvane_dxf.xml): samples/labelled_plates.dxf -> build/run/labelled_plates_out.xml"
cp "$top/samples/kelvane_dxf.xml" "$run/drives/c/vantrel/etc/kelvane.xml"
"$top/$build/converter/kelvane" -dxf "$top/samples/labelled_plates.dxf" "$run/labelled_plates_out.xml"
echo "kelvane exited with status $?: it read the drawing (in inches) through dxf2xml and wrote its 6 parts as a cut job;"
echo "their labels, drawn with the stroke font build/run/drives/c/vantrel/data/ssfont.vmd, are its tool-0 polylines."
xmllint --noout "$run/labelled_plates_out.xml"
echo "xmllint accepts the cut job. Output: build/run/labelled_plates_out.xml."
echo "== jobrun samples/square.plt: the HPGL square cut on the simulated machine (1000 plotter units an inch)"
"$top/$build/tools/jobrun/jobrun" "$top/samples/square.plt"
echo "== jobrun samples/frame.cnc: a G-code program, read as a drawing as the default preferences ask"
"$top/$build/tools/jobrun/jobrun" "$top/samples/frame.cnc"
