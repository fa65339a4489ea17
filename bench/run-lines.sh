#!/bin/bash
# Time per identification and resident set size as the list grows: N
# identifications by keyboard (bench/manylines.py) on the GTK program and on
# the Windows program under Wine, on a private desktop (bench/common.sh),
# after an uncounted warm-up start of 20 identifications.
#
#   bench/run-lines.sh [N] [gtk|wine|both]     N identifications (default 10000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/common.sh"
if [ "${1:-}" != "--on-desktop" ]; then
  cd "$root"
  which=${2:-both}
  cmake --preset linux >/dev/null
  [ "$which" = wine ] || cmake --build --preset linux --target fibreid >/dev/null
  if [ "$which" != gtk ]; then
    cmake --preset windows >/dev/null
    cmake --build --preset windows --target fibreid >/dev/null
  fi
  bench_on_desktop "$root/bench/$(basename "$0")" "${1:-10000}" "$which"
fi
n=$2
which=$3
bench_machine

if [ "$which" != wine ]; then
  echo "GTK $(pkg-config --modversion gtk+-3.0), display $DISPLAY; $n identifications"
  "$(bench_python)" "$root/bench/manylines.py" --count "$n" -- "$root/build/linux/fibreid"
fi
if [ "$which" != gtk ]; then
  # RSS is that of the program's own process (the wine loader execs into it).
  bench_wine_prefix
  echo "$(wine --version), display $DISPLAY; $n identifications"
  "$(bench_python)" "$root/bench/manylines.py" --count "$n" ${BENCH_WARMUP:+--warmup $BENCH_WARMUP} -- wine "$root/build/windows/fibreid.exe"
fi
