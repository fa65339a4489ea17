# A private desktop for the benchmarks, sourced by run-linux.sh and
# run-wine.sh: Xvfb on the first free display of :90..:99, openbox, a D-Bus
# session bus, and an empty home in a temporary folder. bench_stop_desktop
# ends only what bench_start_desktop started.

bench_started_pids=""

bench_start_desktop() {
  bench_tmp=$(mktemp -d /tmp/fibre-bench.XXXXXX)
  mkdir -p "$bench_tmp/home" "$bench_tmp/runtime"
  chmod 700 "$bench_tmp/runtime"
  export HOME="$bench_tmp/home" XDG_RUNTIME_DIR="$bench_tmp/runtime"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
  export LANG=C.UTF-8
  unset WAYLAND_DISPLAY SESSION_MANAGER

  local n
  for n in 90 91 92 93 94 95 96 97 98 99; do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$bench_tmp/xvfb.log" 2>&1 &
    bench_started_pids="$! $bench_started_pids"
    export DISPLAY=":$n"
    local i
    for i in $(seq 100); do
      xdpyinfo >/dev/null 2>&1 && break
      sleep 0.05
    done
    if xdpyinfo >/dev/null 2>&1; then break; fi
    echo "bench: Xvfb did not start on :$n" >&2
    return 1
  done
  [ -n "${DISPLAY:-}" ] || { echo "bench: no free display in :90..:99" >&2; return 1; }

  # The session bus lives as long as the benchmark; GTK's accessibility
  # bridge finds the accessibility bus through it, as on a desktop.
  dbus-daemon --session --nofork --print-address=1 >"$bench_tmp/dbus.address" 2>"$bench_tmp/dbus.log" &
  bench_started_pids="$! $bench_started_pids"
  for i in $(seq 200); do
    [ -s "$bench_tmp/dbus.address" ] && break
    sleep 0.05
  done
  [ -s "$bench_tmp/dbus.address" ] || { echo "bench: dbus-daemon printed no address" >&2; return 1; }
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$bench_tmp/dbus.address")
  export DBUS_SESSION_BUS_ADDRESS

  openbox --sm-disable >"$bench_tmp/openbox.log" 2>&1 &
  bench_started_pids="$! $bench_started_pids"
  for i in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  echo "bench: openbox did not start" >&2
  return 1
}

bench_stop_desktop() {
  local pid
  for pid in $bench_started_pids; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in $bench_started_pids; do
    while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
  done
  bench_started_pids=""
  [ -n "${bench_tmp:-}" ] && [ -z "${BENCH_KEEP:-}" ] && rm -rf "$bench_tmp"
  return 0
}

# What the machine is, for the figures' sake.
bench_machine() {
  local cpu
  cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
  echo "machine: $cpu, $(nproc) CPUs online, $(free -g | awk '/^Mem:/ {print $2}') GiB, Linux $(uname -r)"
}

# bench_alternate RESULTS N LABEL1 CMD1 LABEL2 CMD2: one warm-up run of
# each, then N runs of each, alternating, the order flipped every other
# round so that neither always runs right after the other. Each measured
# line goes to RESULTS as "LABEL key=value...".
bench_alternate() {
  local results=$1 n=$2 l1=$3 c1=$4 l2=$5 c2=$6 round first second line
  : >"$results"
  for round in $(seq 0 "$n"); do
    if [ $((round % 2)) -eq 0 ]; then first="$l1|$c1" second="$l2|$c2"; else first="$l2|$c2" second="$l1|$c1"; fi
    for job in "$first" "$second"; do
      local label=${job%%|*} cmd=${job#*|}
      if line=$($firstpaint --snapshot "$bench_tmp/$label.ppm" -- $cmd 2>"$bench_tmp/last.err"); then
        [ "$round" -gt 0 ] && echo "$label $line" >>"$results"
      else
        echo "bench: a run of $label failed: $line $(cat "$bench_tmp/last.err")" >&2
        [ "$round" -gt 0 ] && echo "$label failed" >>"$results"
      fi
      printf '.' >&2
    done
  done
  echo >&2
}
