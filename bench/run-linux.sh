#!/bin/bash
# Start-up time to first paint and peak memory of the Linux program against
# a bare GTK 3 window with the same list and button, alternating in one run
# on a private Xvfb desktop with openbox.
#
#   bench/run-linux.sh [N]      N measured runs of each (default 21)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-21}
cd "$root"
cmake --preset linux >/dev/null
cmake --build --preset linux --target fibreid bench_baseline_gtk bench_firstpaint >/dev/null
program="$root/build/linux/fibreid"
baseline="$root/build/linux/bench/gtk/baseline"
firstpaint="$root/build/linux/bench/gtk/firstpaint"

. "$root/bench/desktop.sh"
trap bench_stop_desktop EXIT
bench_start_desktop
cd "$bench_tmp"

bench_machine
echo "GTK $(pkg-config --modversion gtk+-3.0), display $DISPLAY; $n runs of each after one warm-up"
bench_alternate "$bench_tmp/results" "$n" fibreid "$program" baseline "$baseline"
python3 "$root/bench/summarize.py" "$bench_tmp/results" fibreid baseline
