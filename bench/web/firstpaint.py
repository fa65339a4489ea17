"""Time from navigation to the first paint of the panel, and the page's
memory, for the program's page, the baseline (the same panel, list and
button as plain HTML under the program's own head) and the floor (a page
written by hand that draws the same panel with nothing else), alternating in
one run; and for the program's page, the time until a press made as the
page is read is answered. Each load is a new headless Chromium with an
empty profile (a first visit: nothing cached), over the DevTools protocol,
and each page is loaded in each way of WAYS: with Chromium's frame clock
and without it, with the CPU slowed 4 and 6 times, and over a slow mobile
network from a server that sends the files as they are and from one that
compresses them.

    firstpaint.py SITE_DIR N RESULTS

BENCH_WAYS (names of WAYS, space-separated) makes the loads only those
ways, for a shorter run of the figures needed.

Makes N rounds at least, after one warm-up load of each page in each way
that is not counted. A round loads each page once each way, in an order that
turns from round to round, so that no page always follows another. It goes
on, ten rounds at a time, until the program's paired ratio of first paint
to each other page, each way, is known well enough: that median's 25th to
75th percentiles over resamplings of the rounds less than 0.1 apart
(summarize.py), or it has made 4 N rounds. Writes one line per
load to RESULTS, in rounds, "LABEL key=value ..." (or "LABEL failed"), as
summarize.py reads them; LABEL is the page and the way, such as
"fibreid:clocked" or "floor:cpu6", "press" for the program's page
pressed, and "noworker" (clocked only) for the program's page with the
registration of its service worker left out, whose renderer's memory is the
page's own without the worker's:
  paint_ms   navigation start to the first contentful paint (the panel
             appears whole: no page shows anything before it), as the
             page's paint timing has it
  lcp_ms     navigation start to the largest contentful paint
  load_ms    navigation start to the load event
  rss_kb     resident memory of the page's renderer process once it shows
             the panel and has been idle for half a second
  heap_kb    the JavaScript heap in use at that moment
  press_ms   (press) navigation start to the first box of a press of the
             button made as the page has been read (DOMContentLoaded)"""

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
from pages import page  # noqa: E402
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


# The ways a page is loaded. Chromium's frame clock starts a frame on each
# tick of a 60 Hz clock, so that the first paint waits 0 to 17 ms for the
# tick after the page is ready, as on a screen; unclocked (no frame-rate
# limit, no wait for the display's vertical sync) a frame is drawn as soon
# as there is something to draw, and what is left is the page's own time.
# The CPU slowed (DevTools' Emulation.setCPUThrottlingRate), as a cheap
# phone's; the network slowed as Lighthouse's mobile run slows it (its
# "slow 4G": 562.5 ms for each request, 1474.56 kbit/s down and 675 up),
# with the CPU slowed 4 times as in that run, from the plain server and
# from the compressing one. Every way but unclocked is clocked.
UNCLOCKED = ["--disable-frame-rate-limit", "--disable-gpu-vsync"]
SLOW_4G = {"offline": False, "latency": 562.5, "downloadThroughput": 1474.56 * 1024 / 8,
           "uploadThroughput": 675 * 1024 / 8}
WAYS = {
    "clocked": {},
    "unclocked": {"args": UNCLOCKED},
    "cpu4": {"cpu": 4},
    "cpu6": {"cpu": 6},
    "slow4g": {"network": SLOW_4G, "cpu": 4},
    "slow4g-gzip": {"network": SLOW_4G, "cpu": 4, "compress": True},
}
if os.environ.get("BENCH_WAYS"):
    WAYS = {way: WAYS[way] for way in os.environ["BENCH_WAYS"].split()}
PAGES = ("fibreid", "baseline", "floor")
# The program's page with a press of its button, whose answer is timed.
PRESS = "press"
# The program's page without its service worker, and the ways it is loaded:
# Chromium runs the worker in the page's renderer process, so that its cost
# is in the program's rss_kb; this page's is the rest.
NOWORKER = "noworker"
NOWORKER_WAYS = ("clocked",)
# Only these ways decide when there are rounds enough; the others are
# reported with their spread.
DECIDING = ("clocked", "unclocked")
MORE = 10  # rounds at a time after the first N

# Presses the panel's button as soon as the page has been read, and notes
# when the first box shows (performance.now(): from the navigation's start).
PRESS_SCRIPT = """addEventListener("DOMContentLoaded", () => {
  const button = document.querySelector("main section.form button");
  new MutationObserver((_, observer) => {
    if (!document.querySelector(".layer")) return;
    self.fibreAnswered = performance.now();
    observer.disconnect();
  }).observe(document.body, {childList: true});
  button.click();
});"""
# The largest contentful paint so far, as the page's observer reports it.
LCP_SCRIPT = """new PerformanceObserver(list => {
  for (const e of list.getEntries()) self.fibreLargest = e.startTime;
}).observe({type: "largest-contentful-paint", buffered: true});"""


def unsure(rounds):
    """Whether any of the program's paired ratios of first paint is not yet
    known well enough."""
    for way in DECIDING:
        if way not in WAYS:
            continue
        for other in PAGES[1:]:
            found = paired(rounds["fibreid:" + way], rounds[other + ":" + way], "paint_ms")
            if not found or found[3] - found[2] >= SURE:
                return True
    return False


def measure(url, way, press=False):
    settings = WAYS[way]
    # No spare renderer started ahead, so that the newest is the page's.
    args = ["--disable-features=Translate,MediaRouter,SpareRendererForSitePerProcess"] + settings.get("args", [])
    with Browser(args=args) as b:
        for t in b.call("Target.getTargets")["targetInfos"]:
            if t["type"] == "page":
                b.call("Target.closeTarget", targetId=t["targetId"])
        page = b.new_page()
        page.call("Page.enable")
        page.call("Page.setLifecycleEventsEnabled", enabled=True)
        page.call("Performance.enable")
        page.call("Page.addScriptToEvaluateOnNewDocument", source=LCP_SCRIPT)
        if press:
            page.call("Page.addScriptToEvaluateOnNewDocument", source=PRESS_SCRIPT)
        if "cpu" in settings:
            page.call("Emulation.setCPUThrottlingRate", rate=settings["cpu"])
        if "network" in settings:
            page.call("Network.enable")
            page.call("Network.emulateNetworkConditions", **settings["network"])
        loader = page.call("Page.navigate", url=url)["loaderId"]
        marks = {}

        def painted_and_loaded():
            for method, params in page.events():
                if (method == "Page.lifecycleEvent" and params["loaderId"] == loader
                        and params["name"] not in marks):
                    marks[params["name"]] = params["timestamp"]
            page.call("Page.getFrameTree")  # a round trip, to read the events that came
            return {"firstContentfulPaint", "load"} <= set(marks)
        wait.until("the first paint and the load of " + url, painted_and_loaded, 30, interval=0.01,
                   error=RuntimeError)

        def evaluate(expression):
            return page.call("Runtime.evaluate", expression=expression, returnByValue=True)["result"].get("value")
        answered = None
        if press:
            answered = wait.until("the answer to a press in " + url, lambda: evaluate("self.fibreAnswered"), 30,
                                  interval=0.01, error=RuntimeError)
        time.sleep(0.5)
        metrics = {m["name"]: m["value"] for m in page.call("Performance.getMetrics")["metrics"]}
        rss = _page_rss(b.proc.pid)
        start = marks["init"]
        values = {"paint_ms": evaluate('performance.getEntriesByName("first-contentful-paint")[0].startTime'),
                  "lcp_ms": evaluate("self.fibreLargest") or 0, "load_ms": (marks["load"] - start) * 1000,
                  "rss_kb": rss, "heap_kb": metrics["JSHeapUsedSize"] / 1024}
        if press:
            values = {"press_ms": answered, "paint_ms": values["paint_ms"]}
        return values


def without_worker(page):
    """The program's page without the script that registers its service
    worker; the policy's hash of each other script still holds."""
    scripts = [m for m in re.finditer(r"<script>(.*?)</script>\n?", page, re.S) if "serviceWorker" in m[1]]
    if len(scripts) != 1:
        sys.exit("the program's page has no single script that registers its service worker")
    return page[:scripts[0].start()] + page[scripts[0].end():]


def main():
    site, n, results = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    here = os.path.dirname(os.path.abspath(__file__))
    root = tempfile.mkdtemp(prefix="fibre-bench-web-")
    try:
        shutil.copytree(site, os.path.join(root, "fibreid"))
        # The bare page is the program's head with the panel written out in
        # its body instead of the script that holds the loader and the module.
        with open(os.path.join(site, "index.html"), encoding="utf-8") as f:
            built = f.read()
        # Its security policy goes: it allows the program's own inline
        # script and style alone, not the bare page's inline places.
        head = re.sub(r'<meta http-equiv="Content-Security-Policy"[^>]*>\n', "", built[:built.index("<body>")])
        bare = head + page(os.path.join(here, "baseline.html"))
        os.makedirs(os.path.join(root, "baseline"))
        with open(os.path.join(root, "baseline", "index.html"), "w", encoding="utf-8") as f:
            f.write(bare)
        os.makedirs(os.path.join(root, "floor"))
        with open(os.path.join(root, "floor", "index.html"), "w", encoding="utf-8") as f:
            f.write(page(os.path.join(here, "floor.html")))
        shutil.copytree(site, os.path.join(root, NOWORKER))
        with open(os.path.join(root, NOWORKER, "index.html"), "w", encoding="utf-8") as f:
            f.write(without_worker(built))
        labels = {way: PAGES + (PRESS,) + ((NOWORKER,) if way in NOWORKER_WAYS else ()) for way in WAYS}
        orders = {way: list(itertools.permutations(labels[way])) for way in WAYS}
        with Site(root) as plain, Site(root, compress=True) as compressing, open(results, "w") as out:
            def load(label, way):
                server = compressing if WAYS[way].get("compress") else plain
                page = "fibreid" if label == PRESS else label
                return measure(server.url + page + "/", way, press=label == PRESS)
            for way in WAYS:  # warm-up, not counted
                for label in labels[way]:
                    load(label, way)
            rounds = {label + ":" + way: [] for way in WAYS for label in labels[way]}
            i = 0
            # Checked after whole steps of rounds only.
            while i < n or (i < 4 * n and ((i - n) % MORE or unsure(rounds))):
                ways = list(WAYS)
                ways = ways[i % len(ways):] + ways[:i % len(ways)]
                for way in ways:
                    for label in orders[way][i % len(orders[way])]:
                        name = label + ":" + way
                        try:
                            values = load(label, way)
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
