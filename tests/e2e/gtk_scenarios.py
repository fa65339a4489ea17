"""Scenarios for what only the GTK build has: what its screen reader says,
its box taking its access keys with Alt alone, the desktop's settings (the
font resolution, the interface font) set before the program starts or
changed while it runs, the question box laid out by hand, a process of this
machine on its X display (what /proc says of it is its own, and it is the
one to notice when the display goes), and the installed program started
through its desktop entry. run.py adds them to the shared ones for the gtk
driver."""

import configparser
import os
import subprocess
import time
from fractions import Fraction

import png
import proc
import wait
from driver import Rect, Screen, mul_div
from gtk_driver import set_interface_font
from scenarios import (ACETATE, BARE_LAYOUT_KEYS, BURNS_QUICKLY, BUTTON_RECT, CAPTION, CLIENT_SIZE, COTTON,
                       DISSOLVES_IN_ACETONE, LIST_NAME, LIST_RECT, THREADS_FROM_MELT, WINDOW_AT, WOOL,
                       access_keys_under_ru_us, answer_run, check, check_box, check_eq, check_window_at_start,
                       icon_tool, run_once, scenario, start_run, wait_client_size, wait_focus)


def _follows(drv, s, what):
    """The window and both controls are the description scaled to s."""
    wait_client_size(drv, map(s.px, CLIENT_SIZE), "after the change to %s%s" % (s, what))
    check_window_at_start(drv, s, " at %s%s" % (s, what))
    check_eq(drv.list_box().rect, s.rect(LIST_RECT), "list box at %s%s" % (s, what))
    check_eq(drv.button().rect, s.rect(BUTTON_RECT), "button at %s%s" % (s, what))


# What a screen reader says, step by step: the key that made the step (as
# the reader echoes it), what it must say then, once each, and the lines
# that it must not say yet. After the last answer of a run the focus goes
# back to the button, and the step waits for it.
SPOKEN_STEPS = [
    ("", None, ["Form1", LIST_NAME]),
    ("tab", None, [CAPTION]),
    ("space", "box", ["Confirmation", BURNS_QUICKLY]),
    ("return", "box", ["Confirmation", DISSOLVES_IN_ACETONE]),
    ("return", "button", [CAPTION, ACETATE]),
    ("space", "box", ["Confirmation", BURNS_QUICKLY]),
    ("escape", "box", ["Confirmation", THREADS_FROM_MELT]),
    ("escape", "button", [CAPTION, WOOL]),
    ("tab", None, [LIST_NAME, "list with 2 items"]),
    ("tab", None, [CAPTION]),
]
KEYS = {"tab": "Tab", "space": "space", "return": "Return", "escape": "Escape"}


@scenario("speech")
def screen_reader_says_every_step(ctx):
    """A blind user's two identifications by keyboard alone, with the
    screen reader at its default settings: at start the window and its list,
    named and said to be a list, not a list box nor a table; the button on Tab; each box's
    title and question, the two-word one too, each question once; each
    result line once, right after its run's last box closes, and never
    before, nor again when the focus comes back to the button; back on the
    list, that it is a list of two lines."""
    drv = ctx.start(screen_reader=True)
    drv.wait_speech(LIST_NAME)
    for key, then, said in SPOKEN_STEPS[1:]:
        drv.key(KEYS[key])
        if then == "box":
            # The key's box may still close while the next one comes.
            drv.wait_until("the box asking %r" % said[-1], lambda q=said[-1]: drv.open_box() == q)
        elif then == "button":
            wait_focus(drv, "button", "the focus after the run's last answer")
        drv.wait_speech(said[-1])
    steps = drv.speech()
    text = "\n".join("%-8s %s" % (s.key or "(start)", s.text()) for s in steps)
    check_eq([s.key for s in steps], [k for k, _, _ in SPOKEN_STEPS], "the keys the screen reader echoed\n" + text)
    lines = (ACETATE, WOOL)
    for step, (key, _, said) in zip(steps, SPOKEN_STEPS):
        heard = step.text()
        for phrase in said:
            times = heard.lower().count(phrase.lower())
            check(times == 1, "the screen reader said %r %d times after %s" % (phrase, times, key or "the start"),
                  text)
        for line in lines:
            if line not in said:
                check(line not in heard, "the screen reader said %r after %s" % (line, key or "the start"), text)
        check("ListBox1" not in heard and "table" not in heard.lower(),
              "the screen reader named the component or spoke of a table", text)
    # The lines are there to be read, not a choice to make (choosing one
    # does nothing): the role said right after the list's name is "list",
    # as a native list of lines is, not "list box", which offers choices.
    start = [u.rstrip(".").strip().lower() for u in steps[0].said]
    role = start[start.index(LIST_NAME.lower()) + 1] if LIST_NAME.lower() in start[:-1] else None
    check_eq(role, "list", "what the screen reader says of the list after its name at start\n" + text)


@scenario("speech")
def result_is_not_said_again_when_the_window_comes_back(ctx):
    """The result line is said once, when its run's last box closes, and
    not again when the user switches to another window and back, which has
    the screen reader say the window and the button once more."""
    drv = ctx.start(screen_reader=True)
    drv.wait_speech(LIST_NAME)
    drv.key("Tab")
    drv.wait_speech(CAPTION)
    for key, question in (("space", BURNS_QUICKLY), ("Return", DISSOLVES_IN_ACETONE)):
        drv.key(key)
        drv.wait_until("the box asking %r" % question, lambda q=question: drv.open_box() == q)
        drv.wait_speech(question)
    drv.key("Return")
    wait_focus(drv, "button", "the focus after the run's last answer")
    drv.wait_speech(ACETATE)
    drv.visit_another_window()
    drv.wait_speech(CAPTION)
    steps = drv.speech()
    text = "\n".join("%-8s %s" % (s.key or "(start)", s.text()) for s in steps)
    check_eq([s.key for s in steps], ["", "tab", "space", "return", "return"], "the keys the screen reader echoed\n" + text)
    last = steps[-1].text()
    check(last.count(CAPTION) == 2, "the screen reader did not say the button again once the window was back", text)
    times = last.count(ACETATE)
    check(times == 1, "the screen reader said %r %d times after the last answer and the window's return"
          % (ACETATE, times), text)


@scenario("layout")
def access_keys_alone_leave_the_box_whatever_the_layout(ctx):
    """GTK's box takes its access keys with Alt alone: the keys of
    BARE_LAYOUT_KEYS leave it on its question, and do nothing on the main
    window."""
    drv = ctx.start()
    with drv.keyboard_layouts("ru,us"):
        drv.key("Tab")
        access_keys_under_ru_us(drv, [(key, what, None) for key, what, _ in BARE_LAYOUT_KEYS], [])


@scenario("resolution")
def font_resolution_changed_while_running(ctx):
    """The desktop's font resolution goes from 96 to 144 dots per inch and
    back while the program runs (an XSETTINGS manager's Xft/DPI, as text
    scaling in the settings changes it): the window and its controls follow
    it from the description, once with no box open and once while a box is
    open, which stays and answers as before."""
    drv = ctx.start()
    for dpi in (144, 96):
        drv.set_font_resolution(dpi)
        _follows(drv, Screen(dpi), "")
        if dpi == 144:
            ctx.shot(drv, "at-144dpi")
    start_run(drv)
    check_box(drv, BURNS_QUICKLY)
    for dpi in (144, 96):
        drv.set_font_resolution(dpi)
        _follows(drv, Screen(dpi), " with a box open")
        check_box(drv, BURNS_QUICKLY)
        if dpi == 144:
            ctx.shot(drv, "at-144dpi-with-a-box")
    answer_run(drv, ["yes", "no"], [BURNS_QUICKLY, DISSOLVES_IN_ACETONE])
    check_eq(drv.list_box().lines, [COTTON], "lines after the changes")
    check(drv.running(), "the program ended")


# The box's own lengths at 96 dots per inch: the icon, the border around
# the icon and the message and the gap between them, the gap above the
# buttons, and the least button size; the theme's gap between the buttons
# and border around them (Adwaita's). The dialog's content area has a
# border of its own from the theme, which the font resolution leaves alone
# (GTK's doubling doubles it too).
BOX_ICON = 48
BOX_BORDER = 12
BOX_GAP = 12
BOX_BUTTON_LEAST = (85, 27)
BOX_BUTTON_GAP = 4
BOX_BUTTON_BORDER = 0
THEME_CONTENT_BORDER = 2


@scenario("dpi")
def box_icon_and_spacing_scale(ctx):
    """On a desktop of another resolution the question box's icon, its
    border and its gaps grow by that resolution over 96, as the window's
    lengths do, and so does the least size of its buttons."""
    s = ctx.screen
    drv = ctx.start()
    start_run(drv)
    check_box(drv, BURNS_QUICKLY)
    g = drv.box_geometry()
    check(g.icon is not None and len(g.texts) == 1 and len(g.buttons) == 2,
          "the box shows not one icon, one text and two buttons at %s" % s, g)
    icon, text = g.icon, g.texts[0]
    check_eq((icon.w, icon.h), (s.px(BOX_ICON), s.px(BOX_ICON)), "icon size at %s" % s)
    theme = THEME_CONTENT_BORDER * s.scale
    border = s.px(BOX_BORDER) + theme
    around = s.px(BOX_BUTTON_BORDER) + theme
    left, right = sorted(g.buttons, key=lambda r: r.x)
    c = g.client
    # The accessibility tree gives GTK's own pixels, the X server the
    # screen's: with GTK's doubling, a window at an odd place is half a
    # pixel off.
    slack = s.scale - 1
    for what, got, want in [("left of the icon", icon.x - c.x, border), ("above the icon", icon.y - c.y, border),
                            ("right of the text", c.x + c.w - (text.x + text.w), border),
                            ("right of the buttons", c.x + c.w - (right.x + right.w), around),
                            ("below the buttons", c.y + c.h - (left.y + left.h), around)]:
        check(abs(got - want) <= slack, "border %s at %s: expected %d, got %d" % (what, s, want, got))
    check_eq(text.x - (icon.x + icon.w), s.px(BOX_GAP), "gap between the icon and the text at %s" % s)
    # The row keeps its buttons at its right end.
    check_eq(right.x - (left.x + left.w), s.px(BOX_BUTTON_GAP), "gap between the buttons at %s" % s)
    above = max(icon.y + icon.h, text.y + text.h)
    for b in g.buttons:
        check_eq(b.y - above, s.px(BOX_BORDER), "gap above the buttons at %s" % s)
        check(b.w >= s.px(BOX_BUTTON_LEAST[0]) and b.h >= s.px(BOX_BUTTON_LEAST[1]),
              "a button is smaller than %dx%d at %s" % (s.px(BOX_BUTTON_LEAST[0]), s.px(BOX_BUTTON_LEAST[1]), s), b)
    ctx.shot(drv, "question-box-layout")
    answer_run(drv, ["yes", "yes"], [BURNS_QUICKLY, DISSOLVES_IN_ACETONE])


# The interface font that the window's layout is drawn for, in points at
# 96 dots per inch (GTK's default, which this desktop has until a scenario
# sets another), and the family the scenarios set it in.
LAYOUT_POINTS = 10
FONT_FAMILY = "DejaVu Sans"


class _AtFont:
    """A length of the window description in pixels of the screen s with an
    interface font of `points`: the resolution's scale and, for a font
    larger than the layout's, the one size over the other, rounded once."""

    def __init__(self, s, points):
        self.s, self.points = s, points

    def px(self, value):
        return mul_div(value, self.s.dpi * max(self.points, LAYOUT_POINTS), 96 * LAYOUT_POINTS) * self.s.scale

    def rect(self, r):
        return Rect(self.px(r.x), self.px(r.y), self.px(r.w), self.px(r.h))

    def __str__(self):
        return "%s pt" % self.points


def _font(points):
    return "%s %s" % (FONT_FAMILY, points)


def _points(s, name):
    """The size in points on the screen s of the interface font `name`, as
    GTK reads it: "DejaVu Sans 20px" is 20 pixels at any resolution, and
    "DejaVu Sans", with no size, GTK's default, the layout's."""
    size = name[len(FONT_FAMILY):].strip()
    if size.endswith("px"):
        return Fraction(int(size[:-2]) * 72, s.dpi)
    return int(size) if size else LAYOUT_POINTS


# The font the program starts with, then the one set while it runs: the
# largest, then back to the layout's own; a font with no size, then one
# in pixels.
RESTARTS = [
    (_font(16), _font(LAYOUT_POINTS)),
    (FONT_FAMILY, FONT_FAMILY + " 20px"),
]


def _geometry_at(drv, f, what):
    """The window where the description puts it, the window, the list and the
    button all the description's lengths scaled for the font f."""
    wait_client_size(drv, map(f.px, CLIENT_SIZE), "at %s%s" % (f, what))
    w = drv.main_window()
    check_eq((w.outer.x, w.outer.y), tuple(map(f.px, WINDOW_AT)), "main window outer position at %s%s" % (f, what))
    check_eq(drv.list_box().rect, f.rect(LIST_RECT), "list box at %s%s" % (f, what))
    check_eq(drv.button().rect, f.rect(BUTTON_RECT), "button at %s%s" % (f, what))


def _texts_fit(drv, f, what):
    """The longest result line fits inside the list beside its vertical scroll
    bar, and the button's caption inside the button, each measured in the
    widget's own font at the font f."""
    lst, button = drv.list_box(), drv.button()
    check(lst.vscroll, "the list shows no vertical scroll bar at %s%s" % (f, what), lst)
    check(ACETATE in lst.lines, "no %r in the list at %s%s" % (ACETATE, f, what), lst.lines)
    line, caption = drv.measure([("list", ACETATE), ("button", CAPTION)])
    inside = drv.list_inside()
    check(line <= inside.w, "%r needs %d pixels at %s%s; the list's inside is %d wide" %
          (ACETATE, line, f, what, inside.w), inside)
    check(caption <= button.rect.w, "%r needs %d pixels at %s%s; the button is %d wide" %
          (CAPTION, caption, f, what, button.rect.w), button)


def _box_whole(drv, f, what):
    """The open box shows its question and its buttons whole."""
    g = drv.box_geometry()
    c = g.client
    question, yes, no = drv.measure([("label", BURNS_QUICKLY), ("button", "Yes"), ("button", "No")])
    check(len(g.texts) == 1 and len(g.buttons) == 2, "the box shows not one text and two buttons at %s" % f, g)
    text = g.texts[0]
    check(question <= text.w, "the question needs %d pixels at %s%s; its label is %d wide" %
          (question, f, what, text.w), text)
    for r, need in zip(sorted(g.buttons, key=lambda b: b.x), (yes, no)):
        check(need <= r.w, "a box button needs %d pixels at %s%s; it is %d wide" % (need, f, what, r.w), r)
    for r in [text] + g.buttons:
        check(c.x <= r.x and r.x + r.w <= c.x + c.w and c.y <= r.y and r.y + r.h <= c.y + c.h,
              "a part of the box lies outside it at %s%s" % (f, what), r, c)


def _change_font(ctx, drv, points, what, look, shot=""):
    """The interface font set to `points` while the program runs: the window
    follows it, and look(drv, font, what) finds its texts whole."""
    f = _AtFont(ctx.screen, points)
    drv.set_interface_font(_font(points))
    _geometry_at(drv, f, what)
    look(drv, f, what)
    ctx.shot(drv, "at-%dpt%s" % (points, shot))


# Enough lines for the list to scroll at every size.
FILLED = 12


@scenario("font")
def window_follows_the_interface_font(ctx):
    """The desktop's interface font is set larger than the layout's, as a
    user picks a text size (an XSETTINGS manager's Gtk/FontName): before
    the program starts, and while it runs, also while a box is open. The
    window and its controls are the description scaled by the resolution
    and the one font size over the other, so that the longest result line
    shows whole in the list beside its scroll bar and the button's caption
    whole in the button; a font smaller than the layout's leaves the window
    as the description has it. A font in pixels is as large as the font
    resolution makes it, also when the resolution changes."""
    s = ctx.screen
    set_interface_font(ctx.desktop, _font(11))
    drv = ctx.start()
    f = _AtFont(s, 11)
    _geometry_at(drv, f, " at start")
    for _ in range(FILLED):
        run_once(drv, ["enter", "enter"], [BURNS_QUICKLY, DISSOLVES_IN_ACETONE])
    _texts_fit(drv, f, " at start")
    ctx.shot(drv, "at-11pt")
    for points in (16, 10):
        _change_font(ctx, drv, points, " set while running", _texts_fit)
    start_run(drv)
    check_box(drv, BURNS_QUICKLY)
    for points in (13, 9):
        _change_font(ctx, drv, points, " set with a box open", _box_whole, "-with-a-box")
    drv.answer("enter")
    check_box(drv, DISSOLVES_IN_ACETONE)
    drv.answer("enter")
    check(drv.no_box(0.3), "a question box is still open after the run's last answer")
    _change_font(ctx, drv, 13, " set after the box", _texts_fit)
    check_eq(drv.list_box().lines, [ACETATE] * (FILLED + 1), "lines after the changes")
    # A font in pixels is as many points as the screen makes of them: at a
    # font resolution of 144 dots per inch "DejaVu Sans 20px" is 10 pt, the
    # layout's own. Each step changes the window's size, so that waiting
    # for the size waits for the program to have taken the change in.
    fine, pixels = Screen(144, s.scale), FONT_FAMILY + " 20px"
    drv.set_font_resolution(fine.dpi)
    _geometry_at(drv, _AtFont(fine, 13), " at %s" % fine)
    drv.set_interface_font(pixels)
    _geometry_at(drv, _AtFont(fine, _points(fine, pixels)), " set to %r at %s" % (pixels, fine))
    ctx.shot(drv, "at-20px-%s" % fine)
    drv.set_interface_font(_font(13))
    _geometry_at(drv, _AtFont(fine, 13), " set again at %s" % fine)
    drv.set_font_resolution(s.dpi)
    _geometry_at(drv, _AtFont(s, 13), " back at %s" % s)
    drv.stop()

    for at_start, running in RESTARTS:
        set_interface_font(ctx.desktop, at_start)
        drv = ctx.start()
        _geometry_at(drv, _AtFont(s, _points(s, at_start)), " at start with %r" % at_start)
        drv.set_interface_font(running)
        _geometry_at(drv, _AtFont(s, _points(s, running)), " set to %r while running" % running)
        check(drv.running(), "the program ended")
        drv.stop()


@scenario("lifecycle")
def no_display_fails_at_once(ctx):
    env = ctx.program_env()
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    try:
        r = subprocess.run([ctx.program], env=env, cwd=ctx.new_dir("cwd"),
                           capture_output=True, text=True, timeout=10)
    except subprocess.TimeoutExpired:
        raise AssertionError("without a display the program kept running")
    check(r.returncode != 0, "exit code 0 without a display")
    check(r.stderr.strip() != "", "no message on stderr without a display")


@scenario("lifecycle")
def idle_means_idle(ctx):
    # Nobody acts for a few seconds after a run: the event loop must sleep
    # the whole time, with no timer or polling of the program's own.
    drv = ctx.start()
    run_once(drv, ["yes", "no"], [BURNS_QUICKLY, DISSOLVES_IN_ACETONE])
    time.sleep(1.0)
    before = proc.wakeups(drv.proc.pid)
    time.sleep(4.0)
    woken = proc.wakeups(drv.proc.pid) - before
    check(woken <= 2, "the idle program woke %d times in 4 s" % woken)
    ctx.close(drv, "an idle while")


@scenario("display")
def lost_display_is_reported(ctx):
    """The connection to the X server breaks while a box is open: dropped by
    the server (xkill), then with the server itself killed. The program says
    so in one line on stderr and ends at once with code 1, without spinning
    on the dead connection. The server goes last: the desktop ends with it."""
    hz = os.sysconf("SC_CLK_TCK")
    for how in ("connection", "display"):
        drv = ctx.start()
        drv.click_button()
        check_box(drv, BURNS_QUICKLY)
        _, before, _ = proc.stat(drv.proc.pid)
        if how == "connection":
            drv.kill_connection()
        else:
            ctx.kill_display()
        seen = []

        def ended():
            seen[:] = [proc.stat(drv.proc.pid)]
            return seen[0][0] == "Z"
        wait.poll(ended, 2.0, interval=0.02)
        state, used, _ = seen[0]
        check(state == "Z", "the program still runs 2 s after losing its %s" % how,
              "it used %.2f s of CPU meanwhile" % ((used - before) / hz))
        check((used - before) / hz < 0.5, "the program spun on the lost %s: %.2f s of CPU" % (how, (used - before) / hz))
        check_eq(drv.wait_exit(), 1, "exit code after losing the %s" % how)
        lines = [line for line in drv.output().splitlines() if line.strip()]
        check_eq(lines, ["fibreid: lost the connection to the display"], "stderr after losing the %s" % how)


def _png_rgba(data):
    """(width, height, RGBA bytes) of an 8-bit RGBA PNG whose rows are
    unfiltered, as the program's icon tool writes them."""
    image = png.read(data)
    check(image, "not a PNG file")
    header, rows = image
    check(header[2:4] == (8, 6), "the PNG is not 8-bit RGBA: %r" % (header,))
    check(all(kind == 0 for kind, _ in rows), "the PNG's rows are filtered")
    return header[0], header[1], b"".join(row for _, row in rows)


def _desktop_entry(path):
    """The [Desktop Entry] group of a desktop file, keys as written."""
    parser = configparser.ConfigParser(interpolation=None, delimiters=("=",))
    parser.optionxform = str
    with open(path, encoding="utf-8") as f:
        parser.read_file(f)
    return dict(parser["Desktop Entry"])


@scenario("installed", needs=("window", "entry"))
def started_through_its_desktop_entry(ctx):
    # What a dock or menu does with the installed program: it starts it from
    # the entry, matches the window to that entry by its class, and shows the
    # entry's icon from the icon theme, which must be the program's artwork
    # at every size the theme has.
    mkicon = icon_tool()
    drv = ctx.start()
    entry_file = drv.launched_from()
    check_eq(entry_file, os.path.join(ctx.share, "applications", ctx.launch + ".desktop"),
             "the desktop entry the program was started from")
    entry = _desktop_entry(entry_file)
    check_eq(drv.window_class(), (ctx.launch, ctx.launch), "the main window's WM_CLASS")
    check_eq(entry.get("StartupWMClass"), ctx.launch, "the entry's StartupWMClass")
    check_eq(entry.get("Icon"), ctx.launch, "the entry's icon name")
    for size in mkicon.ICON_SIZES:
        found = drv.theme_icon(entry["Icon"], size)
        check_eq(found, os.path.join(ctx.share, "icons", "hicolor", "%dx%d" % (size, size), "apps",
                                     ctx.launch + ".png"), "the theme's icon at %d px" % size)
        with open(found, "rb") as f:
            check(_png_rgba(f.read()) == (size, size, mkicon.draw(size)),
                  "the theme's %d px icon is not the program's artwork drawn at that size" % size)
    w = drv.main_window()
    check_eq(w.title, "Form1", "main window title")
    check_eq(drv.list_box().lines, [], "list lines at start")
    ctx.close(drv, "a start through the desktop entry")
