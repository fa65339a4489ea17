"""Time from navigation to the first paint of the panel, and the page's
memory, for the program's page, the baseline (the same panel, list and
button as plain HTML under the program's own head) and the floor (a page
written by hand that draws the same panel with nothing else), alternating in
one run. Each load is a new headless Chromium with an empty profile (a first
visit: nothing cached), over the DevTools protocol, and each page is loaded
both with Chromium's frame clock and without it.

    firstpaint.py SITE_DIR N RESULTS

Makes N rounds at least, after one warm-up load of each page in each way
that is not counted. A round loads each page once each way, in an order that
turns from round to round, so that no page always follows another. It goes
on, ten rounds at a time, until the program's paired ratio of first paint
to each other page, each way, is known well enough: that median's 25th to
75th percentiles over resamplings of the rounds less than 0.1 apart
(summarize.py), or it has made 4 N rounds. Writes one line per
load to RESULTS, in rounds, "LABEL key=value ..." (or "LABEL failed"), as
summarize.py reads them; LABEL is the page and the way, such as
"fibreid:clocked" or "floor:unclocked":
  paint_ms   navigation start to the first contentful paint (the panel
             appears whole: no page shows anything before it)
  load_ms    navigation start to the load event
  rss_kb     resident memory of the page's renderer process once it shows
             the panel and has been idle for half a second
  heap_kb    the JavaScript heap in use at that moment"""

import itertools
import os
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

import proc  # noqa: E402
import wait  # noqa: E402
from browser import Site  # noqa: E402
from devtools import Browser  # noqa: E402
from summarize import SURE, paired  # noqa: E402


def _page_rss(browser_pid):
    """Resident memory, in KiB, of the newest renderer process under the
    browser (forked by its zygote) that draws pages, not the browser's own
    user interface: the one of the page just opened."""
    newest = (0, 0)
    for pid in proc.pids():
        try:
            # Chromium rewrites its command line into one string.
            cmdline = proc.cmdline(pid)
            if b"--type=renderer" not in cmdline or b"--top-chrome-webui" in cmdline:
                continue
            _, _, started = proc.stat(pid)
            rss = proc.rss_kb(pid)
        except OSError:
            continue
        up = pid
        while up > 1 and up != browser_pid:
            up = proc.parent(up)
        if up == browser_pid and started >= newest[0]:
            newest = (started, rss)
    return newest[1]


# The two ways a frame is started. Chromium's frame clock starts one on each
# tick of a 60 Hz clock, so that the first paint waits 0 to 17 ms for the
# tick after the page is ready, as on a screen; without it (no frame-rate
# limit, no wait for the display's vertical sync) a frame is drawn as soon
# as there is something to draw, and what is left is the page's own time.
CLOCKS = {"clocked": [], "unclocked": ["--disable-frame-rate-limit", "--disable-gpu-vsync"]}
PAGES = ("fibreid", "baseline", "floor")
MORE = 10  # rounds at a time after the first N


def unsure(rounds):
    """Whether any of the program's paired ratios of first paint is not yet
    known well enough."""
    for clock in CLOCKS:
        for other in PAGES[1:]:
            found = paired(rounds["fibreid:" + clock], rounds[other + ":" + clock], "paint_ms")
            if not found or found[3] - found[2] >= SURE:
                return True
    return False


def measure(url, clock):
    # No spare renderer started ahead, so that the newest is the page's.
    args = ["--disable-features=Translate,MediaRouter,SpareRendererForSitePerProcess"] + CLOCKS[clock]
    with Browser(args=args) as b:
        for t in b.call("Target.getTargets")["targetInfos"]:
            if t["type"] == "page":
                b.call("Target.closeTarget", targetId=t["targetId"])
        page = b.new_page()
        page.call("Page.enable")
        page.call("Page.setLifecycleEventsEnabled", enabled=True)
        page.call("Performance.enable")
        loader = page.call("Page.navigate", url=url)["loaderId"]
        marks = {}

        def painted_and_loaded():
            for method, params in page.events():
                if (method == "Page.lifecycleEvent" and params["loaderId"] == loader
                        and params["name"] not in marks):
                    marks[params["name"]] = params["timestamp"]
            page.call("Page.getFrameTree")  # a round trip, to read the events that came
            return {"firstContentfulPaint", "load"} <= set(marks)
        wait.until("the first paint and the load of " + url, painted_and_loaded, 20, interval=0.01,
                   error=RuntimeError)
        time.sleep(0.5)
        metrics = {m["name"]: m["value"] for m in page.call("Performance.getMetrics")["metrics"]}
        rss = _page_rss(b.proc.pid)
        start = marks["init"]
        return {"paint_ms": (marks["firstContentfulPaint"] - start) * 1000, "load_ms": (marks["load"] - start) * 1000,
                "rss_kb": rss, "heap_kb": metrics["JSHeapUsedSize"] / 1024}


def main():
    site, n, results = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    here = os.path.dirname(os.path.abspath(__file__))
    root = tempfile.mkdtemp(prefix="fibre-bench-web-")
    try:
        shutil.copytree(site, os.path.join(root, "fibreid"))
        # The bare page is the program's head with the panel written out in
        # its body instead of the script that holds the loader and the module.
        with open(os.path.join(site, "index.html"), encoding="utf-8") as f:
            page = f.read()
        # Its security policy goes: it allows the program's own inline
        # script and style alone, not the bare page's inline places.
        head = re.sub(r'<meta http-equiv="Content-Security-Policy"[^>]*>\n', "", page[:page.index("<body>")])
        with open(os.path.join(here, "baseline.html"), encoding="utf-8") as f:
            bare = head + f.read()
        os.makedirs(os.path.join(root, "baseline"))
        with open(os.path.join(root, "baseline", "index.html"), "w", encoding="utf-8") as f:
            f.write(bare)
        os.makedirs(os.path.join(root, "floor"))
        shutil.copyfile(os.path.join(here, "floor.html"), os.path.join(root, "floor", "index.html"))
        orders = list(itertools.permutations(PAGES))
        with Site(root) as server, open(results, "w") as out:
            for clock in CLOCKS:  # warm-up, not counted
                for label in PAGES:
                    measure(server.url + label + "/", clock)
            rounds = {page + ":" + clock: [] for page in PAGES for clock in CLOCKS}
            i = 0
            # Checked after whole steps of rounds only.
            while i < n or (i < 4 * n and ((i - n) % MORE or unsure(rounds))):
                clocks = list(CLOCKS) if i % 2 == 0 else list(CLOCKS)[::-1]
                for clock in clocks:
                    for label in orders[i % len(orders)]:
                        name = label + ":" + clock
                        try:
                            values = measure(server.url + label + "/", clock)
                            out.write(name + " " + " ".join("%s=%.1f" % kv for kv in values.items()) + "\n")
                        except RuntimeError as e:
                            print(e, file=sys.stderr)
                            out.write(name + " failed\n")
                            values = None
                        rounds[name].append(values)
                        out.flush()
                print(".", end="", file=sys.stderr, flush=True)
                i += 1
            print(file=sys.stderr)
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
