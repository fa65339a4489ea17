"""Scenarios for the program in a browser alone: what the page loads and
keeps, and how it fits a phone's screen. They join
the shared table; run them as run.py would, with this file in its place:

    web_scenarios.py --driver web --program build/web/site --group page
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from scenarios import (Q1, Q2, Q3, Q4, R1, R2, R3, R4, R5, BUTTON_RECT, LIST_RECT, check, check_box, check_eq,
                       run_once, scenario)  # noqa: E402

SITE_FILES = ["", "fibreid.js", "fibreid.wasm"]


@scenario("page", only=("web",))
def page_loads_its_own_files_and_keeps_nothing(ctx):
    """The page fetches its three files once and nothing else, sets no
    cookie and stores nothing; once loaded it goes on working offline."""
    drv = ctx.start()
    site = drv.site_url()
    # The page first, then the loader and the module, side by side.
    loaded = [site + f for f in SITE_FILES]
    check_eq(drv.requests()[:1] + sorted(drv.requests()[1:]), loaded, "what the page fetched while it loaded")
    drv.go_offline()
    run_once(drv, ["no", "yes", "no"], [Q1, Q2, Q3])
    run_once(drv, ["yes", "yes"], [Q1, Q4])
    check_eq(drv.list_box().lines, [R5, R3], "lines after runs offline")
    check_eq(len(drv.requests()), len(loaded), "how many fetches the page made by the end")
    check_eq(drv.stored(), {"cookies": [], "bytes": 0}, "what the page keeps in the browser")


# Phone screens in CSS pixels: the panel (322 wide with its border) is
# scaled down as a whole to fit, never laid out anew. The wider first, where
# it fits as it is, so that each check sees the page after it has fitted.
PHONES = [(360, 740), (320, 568)]


@scenario("phone", only=("web",))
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
        scale = w.client.w / 320
        check(abs(w.client.h - 279 * scale) <= 1, "the panel is not scaled as a whole", w.client)
        for got, want, what in ((drv.list_box().rect, LIST_RECT, "list"), (drv.button().rect, BUTTON_RECT, "button")):
            scaled = [round(v * scale) for v in (want.x, want.y, want.w, want.h)]
            check(all(abs(a - b) <= 1 for a, b in zip((got.x, got.y, got.w, got.h), scaled)),
                  "the %s is not where the description puts it, scaled by %.3f" % (what, scale), got, scaled)
        ctx.shot(drv, "phone-%d" % width)
        drv.click_button()
        check_box(drv, Q1)
        b = drv.box_bounds()
        check(0 <= b.x and b.x + b.w <= width and 0 <= b.y and b.y + b.h <= height,
              "the question box does not fit a %dx%d screen" % (width, height), b)
        ctx.shot(drv, "phone-%d-question-box" % width)
        drv.answer("no")
        check_box(drv, Q2)
        drv.answer("no")
    check_eq(drv.list_box().lines, [R2] * len(PHONES), "lines after runs on phone screens")


if __name__ == "__main__":
    import run  # noqa: E402
    sys.exit(run.main())
