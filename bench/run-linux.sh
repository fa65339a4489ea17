#!/bin/bash
# Start-up time to first paint and peak memory of the Linux program against
# a bare GTK 3 window with the same list and button, alternating in one run
# on a private Xvfb desktop with openbox.
#
#   bench/run-linux.sh [N]      N measured runs of each (default 21)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/common.sh"
if [ "${1:-}" != "--on-desktop" ]; then
  cd "$root"
  cmake --preset linux >/dev/null
  cmake --build --preset linux --target fibreid bench_baseline_gtk bench_firstpaint >/dev/null
  bench_on_desktop "$root/bench/$(basename "$0")" "${1:-21}"
fi
n=$2
program="$root/build/linux/fibreid"
baseline="$root/build/linux/bench/gtk/baseline"
firstpaint="$root/build/linux/bench/gtk/firstpaint"

bench_machine
echo "GTK $(pkg-config --modversion gtk+-3.0), display $DISPLAY; $n runs of each after one warm-up"
bench_alternate "$PWD/results" "$n" fibreid "$program" baseline "$baseline"
"$(bench_python)" "$root/bench/summarize.py" "$PWD/results" fibreid baseline
