#!/bin/bash
# Time from navigation to the panel's first paint and the page's memory, for
# the program's page in headless Chromium against a bare HTML page with the
# same panel, list and button under the program's own head (the baseline),
# and a page written by hand that draws only that panel (the floor), each
# with Chromium's frame clock and without it, alternating in one run.
#
#   bench/run-web.sh [N]      N rounds at least (default 41), each a load of each
#                             page each way; more until the paired ratios are sure
. "$(dirname "$0")/common.sh"
n=${1:-41}
bench_build web fibreid
results=$(mktemp)
trap 'rm -f "$results"' EXIT
bench_machine
echo "$(chromium --version 2>/dev/null); $n rounds at least after one warm-up, each load in a new browser"
"$(bench_python web)" "$root/bench/web/firstpaint.py" "$root/build/web/site" "$n" "$results"
status=0
for clock in clocked unclocked; do
  for pair in "fibreid baseline" "fibreid floor" "baseline floor"; do
    set -- $pair
    echo
    echo "$1 against $2, $clock:"
    "$(bench_python web)" "$root/bench/summarize.py" "$results" "$1:$clock" "$2:$clock" 1.5 || status=1
  done
done
exit $status
