#!/usr/bin/env bash
# Installs every Debian package that the build, the tests, the benchmarks and the test peers need.
# Only missing packages are installed, so a machine that has them all runs no apt at all.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config make clang-format
  # build speed: the compiler cache and the fastest linker (the build works without them, only slower)
  ccache mold
  # libraries
  libgtk2.0-dev libgtkglext1-dev libgl-dev libglu1-mesa-dev libxml2-dev zlib1g-dev libxcomposite-dev libx11-dev
  libjpeg62-turbo-dev libfreetype-dev gettext libmodbus-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libboost-dev
  libtsan2  # ThreadSanitizer's run-time library, for the thread pass of `make test`
  time  # /usr/bin/time, with which bench/gcode_vs_rs274.sh measures peak memory
  xvfb xauth x11-utils libgl1-mesa-dri
  openbox  # the window manager that the GUI peer tests start on an X server of their own
  xdotool  # keys and pointer sent to the real program's window by the operator's workday test
  xterm  # the terminal qorcontrol runs $EDITOR in: it waits for the editor to end
  # peers and tools the tests run
  python3 python3-ezdxf python3-pil libxml2-utils hp2xx pstoedit gnuplot-nox libjpeg-turbo-progs
  socat netcat-openbsd  # clients of the command server's peer tests
  # reference libraries the tests compare against
  libpolyclipping-dev ghostscript
  # the python modules of the scripts that made the checked-in reference data
  python3-numpy python3-scipy python3-shapely
  # fonts the text tests draw with
  fonts-dejavu-core hershey-fonts-data
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
