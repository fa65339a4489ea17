"""Scenarios for the program in a browser alone: what the page loads and
keeps, the window it paints before the program runs, and how it fits a
phone's screen. run.py adds them to the shared ones for the drivers of
every browser:

    run.py --driver firefox --program build/web/site --group page
"""

import os

import png
import wait
from driver import Rect
from scenarios import (ACETATE, BURNS_QUICKLY, BUTTON_RECT, CLIENT_SIZE, DISSOLVES_IN_ACETONE, HOLD, LAVSAN,
                       LIST_NAME, LIST_RECT, PATHS, SMELL_WHEN_BURNING, THREADS_FROM_MELT, WOOL, answer_run, check,
                       check_box, check_eq, icon_tool, run_once, scenario, start_run, wait_focus)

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


# What a browser may lack, how the page is opened so, and what the page says
# in Russian in place of a window that would do nothing.
WITHOUT = [
    ("WebAssembly", lambda drv: drv.open_without("WebAssembly", program=False),
     "Этот браузер не умеет выполнять WebAssembly, без которого определитель волокон не работает: "
     "откройте страницу в более новом браузере."),
    ("scripts", lambda drv: drv.open_without_scripts(),
     "Определителю волокон нужен JavaScript: включите его в настройках браузера и откройте страницу снова."),
]


@scenario("page", needs=("window", "without-builtins"))
def page_says_so_where_the_browser_cannot_run_it(ctx):
    """A browser without WebAssembly, or with its scripts turned off, gets
    the page's notice alone, and no window."""
    drv = ctx.start()
    for what, open_without, notice in WITHOUT:
        open_without(drv)
        check_eq(drv.notices(), [notice], "the page's notices without " + what)
        check_eq(drv.window_count(), 0, "windows the page shows without " + what)
        ctx.shot(drv, "without-" + what.lower())


# The exports that the loader's own helpers call from inside the program,
# where a call into it from the page already keeps Asyncify's stack: only
# the page's entries into the program (main, the handlers of its events)
# need Asyncify's wrappers. Some 700 calls as the program starts would make
# the one wrapper hot enough for V8's optimising compiler, and what that
# compiler keeps is some 3 MB of the page's memory.
INNER_EXPORTS = ("stackSave", "stackRestore", "setThrew", "dynCall_")


@scenario("page")
def loader_calls_the_modules_own_functions_from_inside_the_program(ctx):
    """Once the program runs, the loader calls INNER_EXPORTS as the
    module's own functions, and main through Asyncify's wrapper."""
    drv = ctx.start()
    exports = dict(drv.module_exports())
    inner = sorted(n for n in exports if n.startswith(INNER_EXPORTS))
    check(all(any(n.startswith(p) for n in inner) for p in INNER_EXPORTS),
          "the loader does not call these exports by their names", INNER_EXPORTS, sorted(exports))
    check_eq([n for n in inner if not exports[n]], [], "inner exports the loader calls through a wrapper")
    check(not exports.get("main", True), "main is not called through Asyncify's wrapper, which it needs")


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
    elements, and none of its text is written, and painted, anew."""
    drv = ctx.start()
    drv.start_held()
    before, elements = picture(ctx, drv, "before"), drv.window_elements()
    ctx.shot(drv, "before-the-program")
    check_eq(drv.window_written(), [], "what was written into the window before the program ran")
    drv.release_program()
    after = picture(ctx, drv, "after")
    ctx.shot(drv, "program-running")
    check_eq(differing(drv, before, after), 0, "pixels that differ once the program runs")
    check_eq(drv.window_elements(), elements, "the window's elements once the program runs")
    # Nothing painted anew, so that the page's largest contentful paint
    # stays its first.
    check_eq(drv.window_written(), [], "what the program wrote anew into the window as it took it over")


@scenario("keyboard")
def box_keys_with_shift(ctx):
    """Assistive technology is told each of a box's buttons' shortcuts as
    Alt and the capital letter. Shift+Tab from the box's first button, its
    default, goes round to its last, and on back to the first. Shift+N
    held, Shift let go first as a hand often does, answers No: N repeats
    without Shift in the next box, as n, and is still the one held press.
    Once it is up, Shift+N answers that box too."""
    drv = ctx.start()
    start_run(drv)
    check_box(drv, BURNS_QUICKLY)
    check_eq(drv.box_shortcuts(), ["Alt+Y", "Alt+N"], "the box's buttons' shortcuts to assistive technology")
    wait_focus(drv, "box:Yes", "focus as the box opens")
    for focus in ("box:No", "box:Yes"):
        drv.key("shift+Tab")
        wait_focus(drv, focus, "focus after Shift+Tab in the box")
    drv.hold_key("shift+n", HOLD, ("shift", "n"))
    check_box(drv, THREADS_FROM_MELT)
    check(wait.stays(lambda: drv.open_box() == THREADS_FROM_MELT, 0.3),
          "the held Shift+N's repeats without Shift answered the next box too")
    wait_focus(drv, "box:Yes", "focus in the next box")
    drv.key("shift+n")
    drv.wait_until("the box to close after Shift+N", lambda: drv.open_box() != THREADS_FROM_MELT)
    check(drv.no_box(0.3), "a box is open after Shift+N in the run's last box")
    check_eq(drv.list_box().lines, [WOOL], "lines after Shift+N at both boxes")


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
        check(abs(w.client.h - CLIENT_SIZE[1] * scale) <= 1, "the panel is not scaled as a whole: its client area "
              "%r, the layout table's %dx%d scaled by %.3f" % (w.client, CLIENT_SIZE[0], CLIENT_SIZE[1], scale))
        for got, want, what in ((drv.list_box().rect, LIST_RECT, "list"), (drv.button().rect, BUTTON_RECT, "button")):
            scaled = [round(v * scale) for v in (want.x, want.y, want.w, want.h)]
            check(all(abs(a - b) <= 1 for a, b in zip((got.x, got.y, got.w, got.h), scaled)),
                  "the %s on a %d px wide screen: expected %r (the layout table's %r scaled by %.3f), got %r" %
                  (what, width, Rect(*scaled), want, scale, got))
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

