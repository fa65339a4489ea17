"""Medians of the benchmark's runs and the program-to-baseline ratios.

    summarize.py RESULTS PROGRAM_LABEL BASELINE_LABEL [GOAL]

RESULTS holds one line per run, "LABEL key=value ...", as firstpaint prints
them (or "LABEL failed"); the rows shown are the keys the runs have. GOAL is
the highest ratio that meets the goal (default 1.10)."""

import statistics
import sys

GOAL = 1.10
ROWS = [
    ("paint_ms", "first paint, ms (finished picture)"),
    ("first_ms", "first content drawn, ms"),
    ("map_ms", "window mapped, ms"),
    ("maxrss_kb", "peak RSS, KiB (wait4 ru_maxrss)"),
    ("hwm_kb", "peak RSS, KiB (VmHWM before close)"),
    ("load_ms", "load event, ms"),
    ("rss_kb", "renderer RSS, KiB (idle, panel shown)"),
    ("heap_kb", "JavaScript heap in use, KiB"),
]
GOALS = {"paint_ms", "maxrss_kb"}


def main():
    path, program, baseline = sys.argv[1:4]
    goal = float(sys.argv[4]) if len(sys.argv) > 4 else GOAL
    runs = {program: [], baseline: []}
    failed = {program: 0, baseline: 0}
    floor = []
    for line in open(path, encoding="utf-8"):
        label, _, rest = line.strip().partition(" ")
        if label not in runs:
            continue
        if rest == "failed":
            failed[label] += 1
            continue
        values = dict(kv.split("=", 1) for kv in rest.split())
        runs[label].append({k: float(v) for k, v in values.items()})
        if "floor_kb" in values:
            floor.append(float(values["floor_kb"]))
    if not runs[program] or not runs[baseline]:
        print("no successful runs to compare")
        return 1
    print(f"runs: {len(runs[program])} of {program}, {len(runs[baseline])} of {baseline}"
          f" (failed: {failed[program]}, {failed[baseline]}); medians, [25th-75th percentile]")
    print(f"{'':38}{program:>22}{baseline:>22}{'ratio':>8}")
    over = False
    for key, title in ROWS:
        if key not in runs[program][0]:
            continue
        cells = []
        medians = []
        for label in (program, baseline):
            xs = sorted(r[key] for r in runs[label])
            q = statistics.quantiles(xs, n=4) if len(xs) > 1 else [xs[0]] * 3
            medians.append(statistics.median(xs))
            cells.append(f"{medians[-1]:.1f} [{q[0]:.0f}-{q[2]:.0f}]")
        ratio = medians[0] / medians[1] if medians[1] else float("nan")
        mark = ""
        if key in GOALS:
            mark = "  ok" if ratio <= goal else f"  over the {goal:.2f} goal"
            over = over or ratio > goal
        print(f"{title:38}{cells[0]:>22}{cells[1]:>22}{ratio:8.3f}{mark}")
    if floor:
        print(f"(the timer's own VmHWM when it starts a run, which ru_maxrss never"
              f" goes below: {max(floor):.0f} KiB)")
    return 0 if not any(failed.values()) else 1


if __name__ == "__main__":
    sys.exit(main())
