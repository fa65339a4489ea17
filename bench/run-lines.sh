#!/bin/bash
# Time per identification and resident set size as the list grows: N
# identifications by keyboard (bench/manylines.py) on the GTK program and on
# the Windows program under Wine, each on a private Xvfb desktop with
# openbox, after an uncounted warm-up start of 20 identifications.
#
#   bench/run-lines.sh [N] [gtk|wine|both]     N identifications (default 10000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-10000}
which=${2:-both}
cd "$root"

. "$root/bench/desktop.sh"
stop() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
  bench_stop_desktop
}
trap stop EXIT

if [ "$which" != wine ]; then
  cmake --preset linux >/dev/null
  cmake --build --preset linux --target fibreid >/dev/null
fi
if [ "$which" != gtk ]; then
  cmake --preset windows >/dev/null
  cmake --build --preset windows --target fibreid >/dev/null
fi

bench_start_desktop
cd "$bench_tmp"
bench_machine

if [ "$which" != wine ]; then
  echo "GTK $(pkg-config --modversion gtk+-3.0), display $DISPLAY; $n identifications"
  /usr/bin/python3 "$root/bench/manylines.py" --count "$n" -- "$root/build/linux/fibreid"
fi
if [ "$which" != gtk ]; then
  # One Wine prefix, made and warmed first; its wineserver stays up for the
  # whole run (-p). RSS is that of the program's own process (the wine
  # loader execs into it).
  export WINEPREFIX="$bench_tmp/prefix" WINEARCH=win32 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
  wineserver -p
  wineboot -i >"$bench_tmp/wineboot.log" 2>&1
  echo "$(wine --version), display $DISPLAY; $n identifications"
  /usr/bin/python3 "$root/bench/manylines.py" --count "$n" ${BENCH_WARMUP:+--warmup $BENCH_WARMUP} -- wine "$root/build/windows/fibreid.exe"
fi
