"""Scenarios for the page in Chromium alone, through what its DevTools
protocol shows: the page as an installable app (the browser's
installability verdict, its service workers and caches, the server stopped
and a new release deployed, the app opened again), and its looks (the
computed styles under an emulated colour scheme or forced colours,
axe-core run in it, and the page as the browser has it checked by the Nu
HTML checker). run.py adds them to the shared ones and the browsers'
(web_scenarios.py) for the chromium driver:

    run.py --driver chromium --program build/web/site --group app
"""

import os
import re
import shutil

import vnu
from page import CLASSES
from scenarios import (ACETATE, BURNS_QUICKLY, COTTON, DISSOLVES_IN_ACETONE, KAPRON, SMELL_WHEN_BURNING,
                       THREADS_FROM_MELT, WOOL, answer_run, check, check_box, check_eq, run_once, scenario, start_run,
                       wait_focus)
from web_scenarios import differing, picture


# The page as an app.

def _wait_worker(drv, status="activated", site=None):
    """Waits for a worker of that status: any, or the one of the copy of
    the site at that address."""
    return drv.wait_until("the worker of %s to be %s" % (site or "the site", status),
                          lambda: [w for w in drv.workers() if w["status"] == status
                                   and (site is None or w["script"] == site + "sw.js")], 10)


def _works_offline(ctx, drv, where, also):
    """Installable; after one visit a reload is the worker's, and with the
    server stopped a reload, and an opening at another address of its page
    (`also`), still runs a whole identification."""
    check_eq(drv.installability_errors(), [], "what keeps the app from installing, " + where)
    _wait_worker(drv)
    check(not drv.page_from_worker(), "the first visit's page came from a worker, " + where)
    before = len(drv.served())
    drv.reload()
    check(drv.page_from_worker(), "the worker does not control the page after a reload, " + where)
    # Only the browser's look for a new worker goes to the server.
    asked = [p for p in drv.served()[before:] if not p.endswith("/sw.js")]
    check_eq(asked, [], "what a reload asked the server for, " + where)
    drv.stop_server()
    drv.reload()
    ctx.shot(drv, "offline-" + where.split()[0])
    run_once(drv, ["no", "yes", "yes"], [BURNS_QUICKLY, THREADS_FROM_MELT, SMELL_WHEN_BURNING])
    check_eq(drv.list_box().lines, [KAPRON], "lines after a run with the server stopped, " + where)
    drv.open(also)
    run_once(drv, ["yes", "no"], [BURNS_QUICKLY, DISSOLVES_IN_ACETONE])
    check_eq(drv.list_box().lines, [COTTON], "lines after a run with the server stopped, opened at %s" % also)


@scenario("app")
def app_installs_and_opens_with_no_network(ctx):
    """At the server's root and from a sub-path; offline it opens too as a
    home-screen shortcut may open it, with a query, and as a link to its
    page by the page's own name."""
    drv = ctx.start()
    _works_offline(ctx, drv, "at the server's root", drv.site_url() + "?from=home")
    # Another user opens the copy in a folder of the server.
    drv = ctx.start()
    drv.open(drv.site_under(), new_user=True)
    _works_offline(ctx, drv, "from a sub-path", drv.site_under() + "index.html")


@scenario("app")
def worker_waits_for_the_first_frame(ctx):
    """The page registers its service worker only once it has painted its
    first frame, so that the worker's fetching never competes with it."""
    drv = ctx.start()
    _wait_worker(drv)
    painted = drv.painted_at_registration()
    check(painted and "first-contentful-paint" in painted,
          "the page registered its worker before its first frame was painted", painted)


def _next_release(ctx):
    """The site as its next release: a changed page, and so a worker of a
    new identity."""
    folder = os.path.join(ctx.new_dir("release"), "site")
    shutil.copytree(ctx.program, folder)
    page = os.path.join(folder, "index.html")
    with open(page, encoding="utf-8") as f:
        text = f.read()
    with open(page, "w", encoding="utf-8") as f:
        f.write(text.replace("<head>", "<head>\n" + NEXT_RELEASE, 1))
    worker = os.path.join(folder, "sw.js")
    with open(worker, encoding="utf-8") as f:
        text = f.read()
    release = re.search(r'^const RELEASE = "(.+)";$', text, re.M).group(1)
    with open(worker, "w", encoding="utf-8") as f:
        f.write(text.replace(release, release + ".next"))
    return folder, release + ".next"


NEXT_RELEASE = "<!-- the next release -->"


@scenario("app")
def two_copies_in_one_browser_keep_their_own_releases(ctx):
    """A school serves two copies of the site from two folders of one
    server, and a pupil has opened both in the same browser. When one takes
    a new release, the other keeps its own files: with the server stopped it
    still opens and runs."""
    drv = ctx.start()
    first, second = drv.site_under(0), drv.site_under(1)
    for site in (first, second):
        drv.open(site)
        _wait_worker(drv, site=site)
    folder, _ = _next_release(ctx)
    drv.deploy(folder, copy=0)
    drv.open(first)
    _wait_worker(drv, "installed", site=first)
    drv.open(first)
    check(NEXT_RELEASE in drv.source(), "the first copy does not show its next release")
    drv.open(second)
    check(NEXT_RELEASE not in drv.source(), "the second copy shows the first one's next release")
    check(drv.page_from_worker(), "the second copy's page does not come from its worker")
    # A week later, say: the browser's HTTP cache holds nothing of the site.
    drv.forget_http_cache()
    drv.stop_server()
    drv.reload()
    ctx.shot(drv, "offline-second-copy")
    run_once(drv, ["yes", "yes"], [BURNS_QUICKLY, DISSOLVES_IN_ACETONE])
    check_eq(drv.list_box().lines, [ACETATE], "lines in the second copy with the server stopped")


@scenario("app")
def new_release_shows_on_a_later_opening(ctx):
    """A release deployed while the app is in use installs beside the one
    running, never interrupts a dialogue, and shows when the app is opened
    after that; the old release's cache goes. The server lets the browser
    keep its files, so a release fetched through the HTTP cache would show
    the old page."""
    drv = ctx.start()
    _wait_worker(drv)
    folder, release = _next_release(ctx)
    drv.deploy(folder)
    drv.open()
    check(NEXT_RELEASE not in drv.source(), "the next release shows at once, not on a later opening")
    start_run(drv)
    check_box(drv, BURNS_QUICKLY)
    _wait_worker(drv, "installed")
    check(drv.open_box() == BURNS_QUICKLY and NEXT_RELEASE not in drv.source(),
          "the page changed in the middle of a dialogue when the next release came")
    answer_run(drv, ["yes", "no"], [BURNS_QUICKLY, DISSOLVES_IN_ACETONE])
    check_eq(drv.list_box().lines, [COTTON], "lines after a run while the next release installed")
    drv.open()
    check(NEXT_RELEASE in drv.source(), "the next release does not show on a later opening")
    caches = drv.cache_names()
    check(len(caches) == 1 and caches[0].endswith(" " + release), "the caches after the next release took over",
          caches)
    run_once(drv, ["no", "no"], [BURNS_QUICKLY, THREADS_FROM_MELT])
    check_eq(drv.list_box().lines, [WOOL], "lines in the next release")


# What the page looks like to people who see it differently.

def _rgba(css):
    values = [float(v) for v in re.findall(r"[\d.]+", css)]
    return tuple(values[:3]) + ((values[3],) if len(values) > 3 else (1.0,))


def _over(top, under):
    a = top[3]
    return tuple(t * a + u * (1 - a) for t, u in zip(top[:3], under[:3])) + (1.0,)


def _luminance(c):
    lin = [v / 255 / 12.92 if v / 255 <= 0.04045 else ((v / 255 + 0.055) / 1.055) ** 2.4 for v in c[:3]]
    return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2]


def _contrast(a, b):
    hi, lo = sorted((_luminance(a), _luminance(b)), reverse=True)
    return (hi + 0.05) / (lo + 0.05)


SIDES = ("top", "right", "bottom", "left")
STYLES = ["color", "background-color", "outline-style", "outline-width", "outline-color"] + [
    "border-%s-%s" % (side, what) for side in SIDES for what in ("style", "width", "color")]


def _painted(drv):
    """Each element and text laid out, with the background it is drawn on:
    the backgrounds of it and its ancestors, one over the other."""
    nodes = drv.styles(STYLES)
    by_node = {n["node"]: n for n in nodes}
    for n in nodes:
        chain, up = [], n
        while up is not None:
            chain.append(up)
            up = by_node.get(up["parent"])
        back = (255.0, 255.0, 255.0, 1.0)
        for e in reversed(chain):
            if e["name"] != "#text" and e["style"]:
                back = _over(_rgba(e["style"]["background-color"]), back)
        n["back"] = back
    return nodes, by_node


def _check_colours(drv, what, least=5):
    """Text at 4.5:1 at least against what it is drawn on, and every border
    of the panel, the list, the box and their buttons (`least` of them at
    least), and the focus ring, at 3:1. The ring is the page's own outline,
    2 px at least: a ring drawn as a shadow goes in forced colours, and
    what is left then is the browser's own, which Chromium draws 1 px wide
    over the control's border, where it cannot be told from it."""
    nodes, by_node = _painted(drv)
    low = []
    for n in nodes:
        parent = by_node.get(n["parent"])
        if n["name"] != "#text" or not n["text"].strip() or n["bounds"].w == 0 or parent["name"] == "text":
            continue  # an SVG's text is the icon's drawing, with its own colours
        ratio = _contrast(_over(_rgba(n["style"]["color"]), n["back"]), n["back"])
        if ratio < 4.5:
            low.append("%r %.2f:1 (%s on %s)" % (n["text"], ratio, n["style"]["color"], n["back"]))
    check(not low, "text below 4.5:1 %s" % what, *low)
    framed = [n for n in nodes
              if n["name"] in ("select", "button") or {CLASSES["panel"], CLASSES["box"]} & set(n["class"].split())]
    check(len(framed) >= least, "the panel, list, button and box are not all laid out " + what, len(framed))
    faint = []
    for n in framed:
        if CLASSES["close"] in n["class"].split():
            continue  # the caption bar's close button is a glyph, as a window's
        around = by_node[n["parent"]]["back"]
        for side in SIDES:
            s = {k: n["style"]["border-%s-%s" % (side, k)] for k in ("style", "width", "color")}
            ratio = max(_contrast(_over(_rgba(s["color"]), n["back"]), n["back"]),
                        _contrast(_over(_rgba(s["color"]), around), around))
            if s["style"] in ("none", "hidden") or float(s["width"].rstrip("px")) < 1 or ratio < 3:
                faint.append("%s.%s %s border: %s %s %s (%.2f:1)" % (n["name"], n["class"], side, s["width"],
                                                                   s["style"], s["color"], ratio))
        if n["focused"]:
            s = n["style"]
            ratio = _contrast(_over(_rgba(s["outline-color"]), n["back"]), n["back"])
            if s["outline-style"] in ("none", "auto") or float(s["outline-width"].rstrip("px")) < 2 or ratio < 3:
                faint.append("%s focus ring: %s %s %s (%.2f:1)" % (n["name"], s["outline-width"], s["outline-style"],
                                                                 s["outline-color"], ratio))
    check(not faint, "borders or the focus ring not to be seen " + what, *faint)
    return nodes


# The lines the list is filled with before the looks are checked: more than
# it shows, so that it scrolls.
FILL = 10


SCHEMES = (("light", False), ("dark", False), ("light", True), ("dark", True))


@scenario("looks")
def colours_follow_the_system(ctx):
    """Light, dark and forced colours, each with the list filled, first
    with the button focused by Tab and no box open, then with a box open
    (its Yes button focused): text contrast, borders and the focus ring; in
    the dark the page and panel are dark."""
    drv = ctx.start()
    for _ in range(FILL):
        run_once(drv, ["yes", "yes"], [BURNS_QUICKLY, DISSOLVES_IN_ACETONE])
    # The runs leave the focus on the button, where the mouse put it: the
    # ring is for the keyboard's focus, Tab round to it.
    wait_focus(drv, "button", "the focus after the runs")
    drv.key("Tab")
    wait_focus(drv, "list", "the focus after Tab from the button")
    drv.key("Tab")
    wait_focus(drv, "button", "the focus after Tab from the list")
    for when, least in (("", 3), (" with a box open", 5)):
        if when:
            start_run(drv, "space")
            check_box(drv, BURNS_QUICKLY)
        for scheme, forced in SCHEMES:
            what = "in the %s scheme%s%s" % (scheme, " with forced colours" if forced else "", when)
            drv.emulate_media(scheme, forced)
            nodes = _check_colours(drv, what, least)
            check(any(n["focused"] for n in nodes), "nothing focused is drawn " + what)
            page = next(n for n in nodes if n["name"] == "html")["back"]
            panel = next(n for n in nodes if CLASSES["panel"] in n["class"].split())["back"]
            if scheme == "dark":
                check(_luminance(page) < 0.05 and _luminance(panel) < 0.2, "the page is not dark " + what, page,
                      panel)
            ctx.shot(drv, "%s%s%s" % (scheme, "-forced" if forced else "", "-box" if when else ""))
        drv.emulate_media()
    answer_run(drv, ["no", "no"], [BURNS_QUICKLY, THREADS_FROM_MELT])


@scenario("looks")
def box_targets_are_big_enough(ctx):
    """Every button of a box, its close button too, is 24 by 24 CSS pixels
    at least."""
    drv = ctx.start()
    start_run(drv)
    check_box(drv, BURNS_QUICKLY)
    targets = drv.box_targets()
    check_eq(sorted(name for name, _ in targets), ["Close", "No", "Yes"], "the box's buttons")
    small = ["%s %dx%d" % (name, r.w, r.h) for name, r in targets if r.w < 24 or r.h < 24]
    check(not small, "targets in the box smaller than 24x24", *small)
    drv.answer("close")


AXE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web", "node_modules", "axe-core", "axe.min.js")


@scenario("looks")
def axe_and_the_nu_checker_find_nothing(ctx):
    """axe-core finds nothing against WCAG 2.2 AA with the list filled, nor
    with a box open, its best practices too; the Nu HTML checker finds no
    error in the page as the browser has it once the program runs (the list
    still empty) and with a box open."""
    check(os.path.exists(AXE), "no axe-core in tests/web/node_modules: run tools/setup.sh")
    drv = ctx.start()
    documents = {"the page once the program runs": drv.source()}
    for _ in range(FILL):
        run_once(drv, ["no", "no"], [BURNS_QUICKLY, THREADS_FROM_MELT])
    # The status region that announces the newest line is audited with it.
    drv.wait_until("the status message to be %r" % WOOL, lambda: drv.status_message() == WOOL, 5)
    check(re.search(r'role="status"[^>]*>%s<' % re.escape(WOOL), drv.source()),
          "no status region holding the newest line for axe-core to look at")
    check_eq(drv.axe(AXE), [], "what axe-core finds with the list filled")
    start_run(drv)
    check_box(drv, BURNS_QUICKLY)
    check_eq(drv.axe(AXE, best_practice=True), [], "what axe-core finds with a box open, its best practices too")
    documents["the page with a box open"] = drv.source()
    drv.answer("yes")
    drv.answer("yes")
    check_eq(vnu.errors(documents), [], "what the Nu HTML checker finds")


# The window the page carries against the one the program makes.

# How the window is seen: each way, the window painted before the program
# runs and the window once it has taken it over are the same pixels.
LOOKS = [
    ("dark", lambda drv: drv.emulate_media("dark")),
    ("forced colours", lambda drv: drv.emulate_media(forced=True)),
    ("a phone 320 px wide", lambda drv: drv.set_viewport(320, 568, mobile=True, scale=2)),
]


@scenario("page")
def window_painted_before_the_program_is_the_programs_every_way_it_is_seen(ctx):
    drv = ctx.start()
    for what, look in LOOKS:
        drv.start_held()
        look(drv)
        before = picture(ctx, drv, "before")
        drv.release_program()
        check_eq(differing(drv, before, picture(ctx, drv, "after")), 0,
                 "pixels that differ once the program runs, " + what)
        ctx.shot(drv, what.replace(" ", "-"))


# Pages of another release than the module, changed in their markup alone
# (their sheet stays as the security policy allows it): what each has, the
# change that makes it, and what the console says of it.
STALE_PAGES = [
    ("a list of another name", r'data-name="ListBox1"', 'data-name="ListBox0"',
     "The page's window Form1 (ListBox0, Button1) is not the program's Form1 (ListBox1, Button1)"),
    ("a <div> named ListBox1", r'<select [^>]*data-name="ListBox1".*?</select>',
     '<div class="%s" data-name="ListBox1"></div>' % CLASSES["list"],
     "The page's window Form1 (ListBox1 <div>, Button1 <button>) is not the program's Form1"
     " (ListBox1 <select>, Button1 <button>)"),
]


@scenario("page")
def stale_window_in_the_page_gives_way_to_the_programs(ctx):
    """A page whose window is not the program's (a page of another release
    than the module), one of other names or of a control of another kind
    under a name, gives way: the program puts its own window in its place,
    as its description has it, and says why on the console. That window is the
    one the page carries for the description shipped, the same elements
    and pixels, and nothing of the stale page's is left."""
    drv = ctx.start()
    drv.start_held()
    painted, elements = picture(ctx, drv, "painted"), drv.window_elements()
    drv.release_program()
    drv.expect_warning("the program puts its own in its place.")
    for i, (what, stale, instead, said) in enumerate(STALE_PAGES):
        folder = os.path.join(ctx.new_dir("stale"), "site")
        shutil.copytree(ctx.program, folder)
        page = os.path.join(folder, "index.html")
        with open(page, encoding="utf-8") as f:
            text = f.read()
        head, body = text.split("<main>")
        changed = re.sub(stale, instead, body, count=1, flags=re.S)
        check(changed != body, "the page has nothing to change for " + what)
        with open(page, "w", encoding="utf-8") as f:
            f.write(head + "<main>" + changed)
        drv.deploy(folder, copy=0)
        drv.open(drv.site_under(0), new_user=True)
        check(said in drv.output(), "the console does not say why the page's window gave way, " + what, drv.output())
        check_eq(drv.window_elements(), elements, "the program's own window against the page's, " + what)
        check_eq(differing(drv, picture(ctx, drv, "made"), painted), 0,
                 "pixels of the program's own window that differ, " + what)
        ctx.shot(drv, "programs-own-window-%d" % i)
        run_once(drv, ["yes", "no"], [BURNS_QUICKLY, DISSOLVES_IN_ACETONE])
        check_eq(drv.list_box().lines, [COTTON], "lines in the program's own window, " + what)
