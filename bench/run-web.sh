#!/bin/bash
# Time from navigation to the panel's first paint and the page's memory, for
# the program's page in headless Chromium against a bare HTML page with the
# same panel, list and button under the program's own head (the baseline),
# and a page written by hand that draws only that panel (the floor), each
# with Chromium's frame clock and without it, with the CPU slowed 4 and 6
# times, and over a slow mobile network (with the CPU slowed 4 times) from
# a plain and a compressing server, alternating in one run; and the time
# until a press made as the program's page is read is answered, each way,
# and on the slow network against the link's limit (bench/web/presslimit.py);
# and, clocked, the program's page without its service worker, whose renderer
# RSS against the baseline's is the page's own cost, the worker's counted apart.
#
#   bench/run-web.sh [N]      N rounds at least (default 41), each a load of each
#                             page each way; more until the paired ratios are sure;
#                             then BENCH_LIGHTHOUSE_RUNS (default 3) of Lighthouse's
#                             mobile run of the program's page and the floor, alternating
#   BENCH_WAYS="clocked cpu6" bench/run-web.sh [N]
#                             only those ways (a shorter run); BENCH_LIGHTHOUSE_RUNS=0
#                             leaves Lighthouse out
. "$(dirname "$0")/common.sh"
n=${1:-41}
bench_build web fibreid
results=$(mktemp)
trap 'rm -f "$results"' EXIT
bench_machine
echo "$(chromium --version 2>/dev/null); $n rounds at least after one warm-up, each load in a new browser"
"$(bench_python web)" "$root/bench/web/firstpaint.py" "$root/build/web/site" "$n" "$results"
status=0
for way in ${BENCH_WAYS:-clocked unclocked cpu4 cpu6 slow4g slow4g-gzip}; do
  for pair in "fibreid baseline" "fibreid floor" "baseline floor"; do
    set -- $pair
    echo
    echo "$1 against $2, $way:"
    "$(bench_python web)" "$root/bench/summarize.py" "$results" "$1:$way" "$2:$way" 1.1 || status=1
  done
  if [ "$way" = clocked ]; then
    echo
    echo "the program's page without its service worker (its registration left out) against the baseline, $way:"
    "$(bench_python web)" "$root/bench/summarize.py" "$results" "noworker:$way" "baseline:$way" 1.1 rss_kb || status=1
  fi
  echo
  echo "a press of the program's button as its page is read, $way:"
  "$(bench_python web)" "$root/bench/summarize.py" "$results" "press:$way" - || status=1
  case $way in
    slow4g) "$(bench_python web)" "$root/bench/web/presslimit.py" "$root/build/web/site" "$results" $way 2200 || status=1 ;;
    slow4g-gzip) "$(bench_python web)" "$root/bench/web/presslimit.py" "$root/build/web/site" "$results" $way 1600 || status=1 ;;
  esac
done
if [ "${BENCH_LIGHTHOUSE_RUNS:-3}" -gt 0 ]; then
  echo
  "$(bench_python web)" "$root/bench/web/lighthouse.py" "$root/build/web/site" "$root/bench/web/floor.html" \
    "${BENCH_LIGHTHOUSE_RUNS:-3}" || status=1
fi
exit $status
