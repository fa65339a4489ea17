"""Lighthouse's default mobile run (slow 4G and a CPU slowed 4 times, as it
simulates them) of the program's page and of the floor page, in Debian's
Chromium, alternating: first contentful paint and largest contentful paint,
each page's median with its lowest and highest, and the ratios of the
medians. Served plain, as Python's file server sends files.

    lighthouse.py SITE_DIR FLOOR_PAGE N"""

import os
import shutil
import statistics
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "e2e"))
from browser import Site  # noqa: E402
from devtools import LIGHTHOUSE, lighthouse  # noqa: E402
from pages import page  # noqa: E402

AUDITS = (("first-contentful-paint", "first contentful paint"), ("largest-contentful-paint", "largest contentful paint"))


def run(url, work):
    audits = lighthouse(url, work, ["performance"])["audits"]
    return {key: audits[key]["numericValue"] for key, _ in AUDITS}


def main():
    site, floor, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if not os.path.exists(LIGHTHOUSE):
        sys.exit("no Lighthouse in %s: run tools/setup.sh" % os.path.dirname(LIGHTHOUSE))
    root = tempfile.mkdtemp(prefix="fibre-bench-lighthouse-")
    try:
        shutil.copytree(site, os.path.join(root, "fibreid"))
        os.makedirs(os.path.join(root, "floor"))
        with open(os.path.join(root, "floor", "index.html"), "w", encoding="utf-8") as f:
            f.write(page(floor))
        got = {"fibreid": [], "floor": []}
        with Site(root) as server:
            for i in range(n):
                for page in (("fibreid", "floor") if i % 2 == 0 else ("floor", "fibreid")):
                    with tempfile.TemporaryDirectory(prefix="fibre-lighthouse-") as work:
                        got[page].append(run(server.url + page + "/", work))
                    print(".", end="", file=sys.stderr, flush=True)
        print(file=sys.stderr)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print("Lighthouse, mobile, %d runs of each: median [lowest-highest], ms" % n)
    print("%-26s%22s%22s%8s" % ("", "fibreid", "floor", "ratio"))
    for key, title in AUDITS:
        medians = []
        cells = []
        for page in ("fibreid", "floor"):
            xs = [r[key] for r in got[page]]
            medians.append(statistics.median(xs))
            cells.append("%.0f [%.0f-%.0f]" % (medians[-1], min(xs), max(xs)))
        print("%-26s%22s%22s%8.2f" % (title, cells[0], cells[1], medians[0] / medians[1]))


if __name__ == "__main__":
    main()
