"""The slow link's limit for a press's answer, and the press's figures
against it: two request latencies (the page, then the loader and the
module together, which the page asks for from its first bytes) and the
bytes those three files take over the link at its rate, as the server sends
them (gzip-compressed for the compressing way, as the benchmark's server
compresses them). What the CPU does meanwhile is not in the limit.

    presslimit.py SITE_DIR RESULTS WAY [GOAL_MS]"""

import gzip
import os
import statistics
import sys

import firstpaint
from summarize import read

# What the first box waits for; the manifest, the icons and the worker come
# after it, or not at all on a first visit.
FILES = ("index.html", "fibreid.js", "fibreid.wasm")


def limit_ms(site, way):
    settings = firstpaint.WAYS[way]
    network = settings["network"]
    size = 0
    for name in FILES:
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        size += len(gzip.compress(data, compresslevel=6)) if settings.get("compress") else len(data)
    return 2 * network["latency"] + 1000 * size / network["downloadThroughput"], size, network


def main():
    site, results, way = sys.argv[1:4]
    goal = float(sys.argv[4]) if len(sys.argv) > 4 else None
    limit, size, network = limit_ms(site, way)
    runs = [r["press_ms"] for r in read(results, ["press:" + way])[0]["press:" + way]]
    print(f"the link's limit: 2 x {network['latency']:.1f} ms + {size} bytes at "
          f"{network['downloadThroughput'] * 8 / 1024:.2f} kbit/s = {limit:.0f} ms")
    if len(runs) < 2:
        print("too few presses to compare")
        return 1
    q = statistics.quantiles(runs, n=4)
    median = statistics.median(runs)
    mark = "" if goal is None else ("  ok" if median <= goal else f"  over the {goal:.0f} ms goal")
    print(f"a press answered: {median:.0f} ms [{q[0]:.0f}-{q[2]:.0f}]; over the limit {median / limit:.2f}"
          f" [{q[0] / limit:.2f}-{q[2] / limit:.2f}]{mark}")
    return 0 if goal is None or median <= goal else 1


if __name__ == "__main__":
    sys.exit(main())
