"""Scenarios for the program in a browser alone: what the page loads and
keeps, and how it fits a phone's screen. run.py adds them to the shared ones
for the drivers of every browser:

    run.py --driver firefox --program build/web/site --group page
"""

from scenarios import (ACETATE, BURNS_QUICKLY, BUTTON_RECT, CLIENT_SIZE, DISSOLVES_IN_ACETONE, LAVSAN, LIST_RECT, PATHS,
                       SMELL_WHEN_BURNING, THREADS_FROM_MELT, WOOL, answer_run, check, check_box, check_eq, run_once,
                       scenario, start_run, wait_focus)

@scenario("page", needs=("requests",))
def page_loads_its_own_files_and_keeps_nothing(ctx):
    """The page is fetched first and once (the loader and the module are in
    it), and nothing from anywhere but its own site; it sets no cookie,
    and once loaded it goes on working offline."""
    drv = ctx.start()
    site = drv.site_url()
    fetched = drv.requests()
    check(fetched[:1] == [site] and fetched.count(site) == 1, "the page is not fetched first and once", fetched)
    check(all(u.startswith(site) for u in fetched), "the page fetched from elsewhere than its site", fetched)
    drv.go_offline()
    run_once(drv, ["no", "yes", "no"], [BURNS_QUICKLY, THREADS_FROM_MELT, SMELL_WHEN_BURNING])
    run_once(drv, ["yes", "yes"], [BURNS_QUICKLY, DISSOLVES_IN_ACETONE])
    check_eq(drv.list_box().lines, [LAVSAN, ACETATE], "lines after runs offline")
    # The browser may still fetch the manifest and its icons on its own
    # while the runs go on: from the site, and never the page again.
    fetched = drv.requests()
    check(all(u.startswith(site) for u in fetched) and fetched.count(site) == 1,
          "offline, the page fetched itself again or from elsewhere", fetched)
    check_eq(drv.stored()["cookies"], [], "the cookies the page set")


@scenario("page", needs=("requests",))
def status_message_holds_the_newest_line(ctx):
    """Each line a run appends is also the page's status message, which a
    screen reader speaks as it changes; for it nothing is selected, the list
    does not scroll, and the focus is back on the button."""
    drv = ctx.start()
    check_eq(drv.status_message(), "", "the status message at start")
    for answers, questions, line in (PATHS[0], PATHS[2]):
        run_once(drv, answers, questions)
        wait_focus(drv, "button", "the focus after the run's last answer")
        check_eq(drv.status_message(), line, "the status message after a run")
        lst = drv.list_box()
        check_eq((lst.selected, lst.top), (None, 0), "the list's selection and first visible line")


@scenario("page", needs=("without-builtins",))
def page_runs_where_the_browser_cannot_decode_base64(ctx):
    """The module's bytes come from base64 in the page: decoded by the
    browser's own Uint8Array.fromBase64 where it has one, by the page
    itself where it has not (older browsers, Safari's among them). The
    program runs the same either way."""
    drv = ctx.start()
    drv.open_without("Uint8Array.fromBase64")
    for answers, questions, line in PATHS:
        run_once(drv, answers, questions)
    check_eq(drv.list_box().lines, [line for _, _, line in PATHS], "lines after the five paths")


# Phone screens in CSS pixels: the panel (322 wide with its border) is
# scaled down as a whole to fit, never laid out anew. The wider first, where
# it fits as it is, so that each check sees the page after it has fitted.
PHONES = [(360, 740), (320, 568)]


@scenario("phone", needs=("viewport",))
def panel_fits_a_phone_screen(ctx):
    drv = ctx.start()
    for width, height in PHONES:
        drv.set_viewport(width, height, mobile=True, scale=2)

        def fitted():
            w = drv.main_window()
            return w if 0 <= w.outer.x and w.outer.x + w.outer.w <= width else None
        try:
            w = drv.wait_until("the panel to fit the screen", fitted, 5)
        except AssertionError:
            raise AssertionError("the panel does not fit a %d px wide screen: %s" % (width, drv.main_window().outer))
        scale = w.client.w / CLIENT_SIZE[0]
        check(abs(w.client.h - CLIENT_SIZE[1] * scale) <= 1, "the panel is not scaled as a whole", w.client)
        for got, want, what in ((drv.list_box().rect, LIST_RECT, "list"), (drv.button().rect, BUTTON_RECT, "button")):
            scaled = [round(v * scale) for v in (want.x, want.y, want.w, want.h)]
            check(all(abs(a - b) <= 1 for a, b in zip((got.x, got.y, got.w, got.h), scaled)),
                  "the %s is not where the description puts it, scaled by %.3f" % (what, scale), got, scaled)
        ctx.shot(drv, "phone-%d" % width)
        start_run(drv)
        check_box(drv, BURNS_QUICKLY)
        b = drv.box_bounds()
        check(0 <= b.x and b.x + b.w <= width and 0 <= b.y and b.y + b.h <= height,
              "the question box does not fit a %dx%d screen" % (width, height), b)
        ctx.shot(drv, "phone-%d-question-box" % width)
        answer_run(drv, ["no", "no"], [BURNS_QUICKLY, THREADS_FROM_MELT])
    check_eq(drv.list_box().lines, [WOOL] * len(PHONES), "lines after runs on phone screens")
