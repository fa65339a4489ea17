"""Time from navigation to the first paint of the panel, and the page's
memory, for the program's page and a bare page with the same panel, list and
button, alternating in one run. Each run is a new headless Chromium with an
empty profile (a first visit: nothing cached), over the DevTools protocol.

    firstpaint.py SITE_DIR N RESULTS

Writes one line per run to RESULTS, "LABEL key=value ...", as summarize.py
reads them:
  paint_ms   navigation start to the first contentful paint (the panel
             appears whole: the page shows nothing before it)
  load_ms    navigation start to the load event
  rss_kb     resident memory of the page's renderer process once it shows
             the panel and has been idle for half a second
  heap_kb    the JavaScript heap in use at that moment"""

import os
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))

import proc  # noqa: E402
import wait  # noqa: E402
from browser import Site  # noqa: E402
from devtools import Browser  # noqa: E402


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


def measure(url):
    # No spare renderer started ahead, so that the newest is the page's.
    with Browser(args=["--disable-features=Translate,MediaRouter,SpareRendererForSitePerProcess"]) as b:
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
        with Site(root) as server, open(results, "w") as out:
            pages = [("fibreid", server.url + "fibreid/"), ("baseline", server.url + "baseline/")]
            for label, url in pages:  # warm-up, not counted
                measure(url)
            for i in range(n):
                for label, url in (pages if i % 2 == 0 else pages[::-1]):
                    try:
                        values = measure(url)
                        out.write(label + " " + " ".join("%s=%.1f" % kv for kv in values.items()) + "\n")
                    except RuntimeError as e:
                        print(e, file=sys.stderr)
                        out.write(label + " failed\n")
                    out.flush()
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
