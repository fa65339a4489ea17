"""Scenarios for the program in a browser alone: what the page loads and
keeps, the window it paints before the program runs, and how it fits a
phone's screen. run.py adds them to the shared ones for the drivers of
every browser:

    run.py --driver firefox --program build/web/site --group page
"""

import os

import png
from scenarios import (ACETATE, BURNS_QUICKLY, BUTTON_RECT, CLIENT_SIZE, DISSOLVES_IN_ACETONE, LAVSAN, LIST_NAME,
                       LIST_RECT, PATHS, SMELL_WHEN_BURNING, THREADS_FROM_MELT, WOOL, answer_run, check, check_box,
                       check_eq, icon_tool, run_once, scenario, start_run, wait_focus)

@scenario("page", needs=("window", "requests"))
def page_loads_its_own_files_and_keeps_nothing(ctx):
    """The page is fetched first and once, and nothing from anywhere but its
    own site; it sets no cookie,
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


@scenario("page", needs=("window",))
def status_message_holds_the_newest_line(ctx):
    """Each line a run appends is also the page's status message, which a
    screen reader speaks as it changes; for it nothing is selected, the list
    does not scroll, and the focus is back on the button. The line is there
    as the focus comes back, so that a run started at once, giving the same
    line, empties the region with its first box and is heard again."""
    drv = ctx.start()
    check_eq(drv.status_message(), "", "the status message at start")
    heard = []
    for answers, questions, line in (PATHS[0], PATHS[2], PATHS[2]):
        run_once(drv, answers, questions)
        wait_focus(drv, "button", "the focus after the run's last answer")
        drv.wait_until("the status message to be %r" % line, lambda: drv.status_message() == line, 5)
        lst = drv.list_box()
        check_eq((lst.selected, lst.top), (None, 0), "the list's selection and first visible line")
        heard += ([("said", "")] if heard else []) + [("said", line), ("back", line)]
    check_eq(drv.status_heard(), heard, "what the status region said, and held as the focus came back")


@scenario("page", needs=("window", "without-builtins"))
def page_says_so_where_the_browser_cannot_run_webassembly(ctx):
    """A browser without WebAssembly gets a notice in Russian in place of
    a window that would do nothing."""
    drv = ctx.start()
    drv.open_without("WebAssembly", program=False)
    check_eq(drv.notices(), [NO_WEBASSEMBLY], "the page's notices without WebAssembly")
    check_eq(drv.window_count(), 0, "windows the page shows without WebAssembly")
    ctx.shot(drv, "without-webassembly")


NO_WEBASSEMBLY = ("Этот браузер не умеет выполнять WebAssembly, без которого определитель волокон не работает: "
                  "откройте страницу в более новом браузере.")


# The page paints its window before the program has come (a slow network,
# a slow phone); the program then takes that window over. Each way to press
# the button meanwhile, with the keys that lead to it: the focus moves at
# once, the button shows at once that the press was taken, and goes on
# showing it, and the press is acted on once the program runs, once however
# often it came; the focus goes back where it was then.
EARLY_PRESSES = [
    ("click", [], "list", ["click", "click"]),
    ("Tab, Space", ["Tab"], "button", ["space"]),
    ("Shift+Tab, Enter", ["shift+Tab"], "button", ["Return", "Return"]),
]


@scenario("page")
def press_before_the_program_runs_opens_the_first_box(ctx):
    drv = ctx.start()
    for what, moves, focus, presses in EARLY_PRESSES:
        drv.start_held()
        for keysym in moves:
            drv.key(keysym)
        wait_focus(drv, focus, "the focus after %s before the program runs" % what)
        unpressed = picture(ctx, drv, "unpressed")
        for press in presses:
            start_run(drv, press)
        # The next frame shows the press, whatever the program is doing.
        pressed = picture(ctx, drv, "pressed")
        check(differing(drv, unpressed, pressed), "the button shows no press taken before the program runs", what)
        # Nothing meanwhile says more than the page shows: the list named,
        # no box.
        check(drv.no_box(0.3), "a box opened before the program ran", what)
        check(differing(drv, unpressed, picture(ctx, drv, "still-pressed")),
              "the button no longer shows the press while it waits for the program", what)
        check_eq(drv.list_box().name, LIST_NAME, "the list's name before the program runs")
        check(not drv.program_running(), "the program ran before its module came", what)
        focused = drv.focused()
        drv.release_program()
        check_box(drv, BURNS_QUICKLY)
        answer_run(drv, ["no", "no"], [BURNS_QUICKLY, THREADS_FROM_MELT])
        wait_focus(drv, focused, "the focus after a run pressed for before the program ran, " + what)
        check_eq(drv.list_box().lines, [WOOL], "lines after a press made before the program ran, " + what)
        check(drv.no_box(0.5), "a second box opened for a press made before the program ran", what)


@scenario("page")
def loader_and_module_asked_for_together(ctx):
    """The page asks for the module with the loader, not once the loader
    has come and run (one request's latency after another): with the loader
    held back at the server too, the module is asked for while the page
    shows its window, and the program runs once both come."""
    drv = ctx.start()
    drv.start_held(loader=True)
    found = drv.wait_until("the module to be asked for while the loader is held back", drv.module_asked_for, 10)
    check_eq(found, "page", "who asked for the module first while the loader was held back")
    check(not drv.program_running(), "the program ran before its loader came")
    drv.release_program()
    run_once(drv, ["no", "no"], [BURNS_QUICKLY, THREADS_FROM_MELT])
    check_eq(drv.list_box().lines, [WOOL], "lines after a run with the loader held back")


@scenario("page")
def page_icon_is_the_programs_own(ctx):
    """Once the program runs, the page's icon (its tab's, its bookmark's) is
    the program's own, as the desktop window's is: the image its icon tool
    makes, byte for byte."""
    mkicon = icon_tool()
    drv = ctx.start()
    image = drv.wait_until("the program's icon on the page", drv.page_icon)
    found = png.read(image)
    check(found, "the page's icon is no PNG image", image[:16])
    size = found[0][0]
    check(image == mkicon.png(size, mkicon.draw(size)), "the page's icon is not the program's own at %d pixels" % size)


def picture(ctx, drv, name):
    """The screen's picture of the page, as rows of RGBA bytes."""
    path = os.path.join(ctx.new_dir("pictures"), name + ".png")
    drv.screenshot(path)
    with open(path, "rb") as f:
        return png.rgba(f.read())


def differing(drv, a, b):
    """How many pixels differ between two pictures of the same size, by
    more than the engine's own shading of a part drawn again."""
    if a[:2] != b[:2]:
        return "a picture of %dx%d against one of %dx%d" % (a[0], a[1], b[0], b[1])
    return sum(1 for ra, rb in zip(a[2], b[2]) if ra != rb
               for i in range(0, len(ra), 4) if any(abs(x - y) > drv.SHADING for x, y in zip(ra[i:i + 4], rb[i:i + 4])))


@scenario("page")
def window_painted_before_the_program_is_the_programs(ctx):
    """The window the page paints before the program runs and the window
    once the program has taken it over are the same pixels and the same
    elements."""
    drv = ctx.start()
    drv.start_held()
    before, elements = picture(ctx, drv, "before"), drv.window_elements()
    ctx.shot(drv, "before-the-program")
    drv.release_program()
    after = picture(ctx, drv, "after")
    ctx.shot(drv, "program-running")
    check_eq(differing(drv, before, after), 0, "pixels that differ once the program runs")
    check_eq(drv.window_elements(), elements, "the window's elements once the program runs")


# Phone screens in CSS pixels: the panel (322 wide with its border) is
# scaled down as a whole to fit, never laid out anew. The wider first, where
# it fits as it is, so that each check sees the page after it has fitted.
PHONES = [(360, 740), (320, 568)]


@scenario("phone", needs=("window", "viewport"))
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


# Phone screens for a finger: the box is bigger there and must still fit,
# upright and on its side.
TOUCH_SCREENS = [(320, 568), (568, 320)]
FINGER = 44


@scenario("phone", needs=("window", "viewport", "touch"))
def box_targets_fit_a_finger(ctx):
    """Under a touch screen's coarse pointer each of the box's targets, its
    close button too, is 44 by 44 CSS pixels at least, and the box still
    fits a small phone's screen either way up."""
    drv = ctx.start()
    drv.emulate_coarse_pointer()
    # By keyboard, as a tablet's: what the sizes are for is a finger, not
    # how a browser's protocol fakes one.
    drv.key("Tab")
    wait_focus(drv, "button", "the focus after Tab from the list")
    for width, height in TOUCH_SCREENS:
        drv.set_viewport(width, height, mobile=True, scale=2)
        start_run(drv, "space")
        check_box(drv, BURNS_QUICKLY)
        targets = drv.box_targets()
        check_eq(sorted(name for name, _ in targets), ["Close", "No", "Yes"], "the box's buttons")
        small = ["%s %dx%d" % (name, r.w, r.h) for name, r in targets if r.w < FINGER or r.h < FINGER]
        check(not small, "targets in the box smaller than %dx%d on a %dx%d touch screen" % (FINGER, FINGER, width,
                                                                                           height), *small)
        b = drv.box_bounds()
        check(0 <= b.x and b.x + b.w <= width and 0 <= b.y and b.y + b.h <= height,
              "the question box does not fit a %dx%d touch screen" % (width, height), b)
        ctx.shot(drv, "touch-%dx%d" % (width, height))
        answer_run(drv, ["escape", "escape"], [BURNS_QUICKLY, THREADS_FROM_MELT])
        wait_focus(drv, "button", "the focus after the run")


# Text as a reader with low vision sets it: WCAG 1.4.12's spacing, and (in
# firefox_scenarios.py) the text alone zoomed to 200 % (1.4.4).
def check_text_fits(ctx, drv, what, shot):
    """Every line of the five paths, the button's caption, and a box's
    message and buttons can be read whole."""
    for answers, questions, _ in PATHS:
        run_once(drv, answers, questions)
    check_eq(drv.text_fits(), [], "what is cut off " + what)
    ctx.shot(drv, shot)
    start_run(drv)
    check_box(drv, BURNS_QUICKLY)
    check_eq(drv.text_fits(), [], "what is cut off with a box open " + what)
    ctx.shot(drv, shot + "-question-box")
    drv.answer("close")


@scenario("text", needs=("window", "sideways-list"))
def text_fits_with_wider_spacing(ctx):
    drv = ctx.start()
    drv.space_text()
    check_text_fits(ctx, drv, "with WCAG text spacing", "spacing")

