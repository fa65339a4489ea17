"""Medians of the benchmark's runs and the program-to-baseline ratios.

    summarize.py RESULTS PROGRAM_LABEL BASELINE_LABEL [GOAL [KEY,...]]
    summarize.py RESULTS LABEL -

The second form gives the medians of one label's runs alone.

RESULTS holds one line per run, "LABEL key=value ...", as firstpaint prints
them (or "LABEL failed"), in rounds: the n-th run of one label was made in
the same round as the n-th of another. The rows shown are the keys the runs
have. GOAL is the highest ratio that meets the goal (default 1.10); KEYs
name the figures it is for (default first paint and peak RSS).

For the figures with a goal it also gives the paired ratio: the median of
each round's own ratio (the program's run over the baseline's of the same
round, so that what the machine was doing then weighs on both), and how
sure that median is: its 25th to 75th percentile over resamplings of the
rounds, narrower than SURE when there are rounds enough."""

import random
import statistics
import sys

GOAL = 1.10
ROWS = [
    ("paint_ms", "first paint, ms (finished picture)"),
    ("first_ms", "first content drawn, ms"),
    ("map_ms", "window mapped, ms"),
    ("maxrss_kb", "peak RSS, KiB (wait4 ru_maxrss)"),
    ("hwm_kb", "peak RSS, KiB (VmHWM before close)"),
    ("lcp_ms", "largest contentful paint, ms"),
    ("press_ms", "a press answered, ms"),
    ("load_ms", "load event, ms"),
    ("rss_kb", "renderer RSS, KiB (idle, panel shown)"),
    ("heap_kb", "JavaScript heap in use, KiB"),
]
GOALS = {"paint_ms", "maxrss_kb"}
SURE = 0.10
RESAMPLINGS = 2000


def paired(program_runs, baseline_runs, key):
    """The rounds' ratios, their median, and that median's 25th and 75th
    percentiles over resamplings of the rounds (the same every time)."""
    ratios = sorted(p[key] / b[key] for p, b in zip(program_runs, baseline_runs) if p and b and b[key])
    if len(ratios) < 2:
        return None
    pick = random.Random(0)
    medians = sorted(statistics.median(pick.choices(ratios, k=len(ratios))) for _ in range(RESAMPLINGS))
    q = statistics.quantiles(medians, n=4)
    return ratios, statistics.median(ratios), q[0], q[2]


def read(path, labels):
    """The runs of each label in RESULTS: (runs, rounds with None where a
    run failed, failures, the timer's own VmHWM of each run that gave it)."""
    runs = {label: [] for label in labels}
    rounds = {label: [] for label in labels}
    failed = {label: 0 for label in labels}
    floor = []
    for line in open(path, encoding="utf-8"):
        label, _, rest = line.strip().partition(" ")
        if label not in runs:
            continue
        if rest == "failed":
            failed[label] += 1
            rounds[label].append(None)
            continue
        values = dict(kv.split("=", 1) for kv in rest.split())
        runs[label].append({k: float(v) for k, v in values.items()})
        rounds[label].append(runs[label][-1])
        if "floor_kb" in values:
            floor.append(float(values["floor_kb"]))
    return runs, rounds, failed, floor


def cell(runs, key):
    """The median of one figure of the runs, and the cell that shows it
    with its 25th to 75th percentile."""
    xs = sorted(r[key] for r in runs)
    q = statistics.quantiles(xs, n=4) if len(xs) > 1 else [xs[0]] * 3
    median = statistics.median(xs)
    return median, f"{median:.1f} [{q[0]:.0f}-{q[2]:.0f}]"


def alone(path, label):
    runs, _, failed, _ = read(path, [label])
    runs, failed = runs[label], failed[label]
    if not runs:
        print("no successful runs of %s" % label)
        return 1
    print(f"runs: {len(runs)} of {label} (failed: {failed}); medians, [25th-75th percentile]")
    for key, title in ROWS:
        if key in runs[0]:
            print(f"{title:38}{cell(runs, key)[1]:>22}")
    return 0 if not failed else 1


def main():
    path, program, baseline = sys.argv[1:4]
    if baseline == "-":
        return alone(path, program)
    goal = float(sys.argv[4]) if len(sys.argv) > 4 else GOAL
    goals = set(sys.argv[5].split(",")) if len(sys.argv) > 5 else GOALS
    runs, rounds, failed, floor = read(path, [program, baseline])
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
        medians, cells = zip(*(cell(runs[label], key) for label in (program, baseline)))
        ratio = medians[0] / medians[1] if medians[1] else float("nan")
        mark = ""
        if key in goals:
            mark = "  ok" if ratio <= goal else f"  over the {goal:.2f} goal"
            over = over or ratio > goal
        print(f"{title:38}{cells[0]:>22}{cells[1]:>22}{ratio:8.3f}{mark}")
    for key, title in ROWS:
        if key not in goals or key not in runs[program][0]:
            continue
        found = paired(rounds[program], rounds[baseline], key)
        if not found:
            continue
        ratios, median, low, high = found
        sure = "ok" if high - low < SURE else f"wider than {SURE:.2f}: more rounds needed"
        print(f"paired ratio, {title}: {median:.3f} [{low:.3f}-{high:.3f}], {sure}; single rounds"
              f" {statistics.quantiles(ratios, n=4)[0]:.3f}-{statistics.quantiles(ratios, n=4)[2]:.3f}"
              f" (25th-75th percentile of {len(ratios)})")
    if floor:
        print(f"(the timer's own VmHWM when it starts a run, which ru_maxrss never"
              f" goes below: {max(floor):.0f} KiB)")
    return 0 if not any(failed.values()) else 1


if __name__ == "__main__":
    sys.exit(main())
