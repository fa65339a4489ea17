"""The end-to-end scenarios, written once against Driver and run by every
backend's driver (run.py picks one). A scenario is a function of a Context;
it starts the program as often as it needs through ctx.start(), which hands
back a started Driver. Checks that can share one program start do, to keep
the run short.

@scenario(group, needs=("window", "frame")) names all that a scenario
needs (driver.CAPABILITY_NAMES), by default a window; it runs with the
drivers that have it all, and with no other. README.md says how to add
one."""

import os
import re
import subprocess
import sys
import time
from dataclasses import dataclass

import wait
from driver import CAPABILITY_NAMES, Rect

BURNS_QUICKLY = "Горит быстро?"
THREADS_FROM_MELT = "Из расплава можно вытянуть нити?"
SMELL_WHEN_BURNING = "При горении ощущается запах?"
DISSOLVES_IN_ACETONE = "Расстворяется в ацетоне?"

COTTON = "1. Хлопок"
WOOL = "2. Шерсть"
ACETATE = "3. Ацетатное волокно"
KAPRON = "4. Капрон"
LAVSAN = "5. Лавсан"

# The button's caption; what assistive technology calls the list.
CAPTION = "Распознать"
LIST_NAME = "Распознанные волокна"


def _shipped_layout():
    """The shipped window's layout as the tests expect it, the table the
    unit tests read too (tests/layout.inc): a Rect for each name."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "layout.inc"), encoding="utf-8") as f:
        rows = re.findall(r'^\{"(\w+)", (-?\d+), (-?\d+), (-?\d+), (-?\d+)\},$', f.read(), re.M)
    return {name: Rect(*map(int, place)) for name, *place in rows}


# The main window's place on the screen (its frame's top-left corner) and
# client size, and its two controls in it.
LAYOUT = _shipped_layout()
WINDOW_AT = (LAYOUT["Form1"].x, LAYOUT["Form1"].y)
CLIENT_SIZE = (LAYOUT["Form1"].w, LAYOUT["Form1"].h)
LIST_RECT = LAYOUT["ListBox1"]
BUTTON_RECT = LAYOUT["Button1"]


@dataclass
class Scenario:
    name: str
    group: str
    run: object
    needs: tuple = ("window",)  # capabilities of the driver it needs

    def runs_with(self, capabilities):
        """Whether the driver's CAPABILITIES hold all the scenario needs."""
        return set(self.needs) <= capabilities


SCENARIOS = []


def scenario(group, needs=("window",)):
    unknown = sorted(set(needs) - set(CAPABILITY_NAMES))
    if unknown:
        raise ValueError("no capability %s (driver.CAPABILITY_NAMES)" % ", ".join(unknown))

    def register(fn):
        SCENARIOS.append(Scenario(fn.__name__, group, fn, tuple(needs)))
        return fn
    return register


def check(cond, what, *details):
    if not cond:
        raise AssertionError(what + "".join("\n    " + str(d) for d in details))


def check_eq(actual, expected, what):
    if actual != expected:
        raise AssertionError("%s: expected %r, got %r" % (what, expected, actual))


# Shared steps.

def check_box(drv, question):
    """The open box asks `question` and looks like the platform's standard
    yes/no confirmation; where the driver reads it, assistive technology is
    told the question as the box's description."""
    b = drv.box()
    check_eq(b.text, question, "box text")
    check_eq(b.title, "Confirmation", "box title")
    check_eq(b.buttons, ["Yes", "No"], "box buttons")
    check_eq([k.lower() for k in b.access_keys], ["y", "n"], "box access keys")
    check_eq(b.default, "Yes", "box default button")
    check(b.has_icon, "the box shows no question-mark icon")
    check(b.modal_to_main, "the box is not modal to the main window")
    if "accessible-names" in drv.CAPABILITIES:
        check_eq(b.description, question, "the box's accessible description")
    return b


def wait_focus(drv, want, what):
    """Waits for the focus to be `want` (as Driver.focused names it)."""
    wait.until_equal(what, drv.focused, want)


def wait_client_size(drv, size, what):
    """Waits for the main window's client area to be `size` (w, h)."""
    def client_size():
        c = drv.main_window().client
        return c.w, c.h
    wait.until_equal("client size " + what, client_size, tuple(size), timeout=5.0)


def wait_selected(drv, index):
    wait.until_equal("selection after a click on line %d" % index, lambda: drv.list_box().selected, index)


def start_run(drv, start="click"):
    """Starts an identification: a click on the button, or a key on it
    ('space', 'Return')."""
    if start == "click":
        drv.click_button()
    else:
        drv.key(start)


def answer_boxes(drv, answers, questions):
    """Checks each question as it comes and answers it."""
    for how, q in zip(answers, questions):
        check_box(drv, q)
        drv.answer(how)


def answer_run(drv, answers, questions):
    """Answers a run's boxes, which must be those questions and no more."""
    check_eq(len(answers), len(questions), "scenario table: answers/questions")
    answer_boxes(drv, answers, questions)
    check(drv.no_box(0.3), "a question box is still open after the run's last answer",
          "expected the questions %r only" % (questions,))


def run_once(drv, answers, questions, start="click"):
    """One identification, started and answered."""
    start_run(drv, start)
    answer_run(drv, answers, questions)


def check_window_at_start(drv, s=None, what=""):
    """The main window where the layout table puts it, at its size, on a
    screen s when given (pixels of that screen)."""
    px = s.px if s else (lambda v: v)
    w = drv.main_window()
    check_eq((w.outer.x, w.outer.y), tuple(map(px, WINDOW_AT)), "main window outer position" + what)
    check_eq((w.client.w, w.client.h), tuple(map(px, CLIENT_SIZE)), "main window client size" + what)
    return w


def check_layout(drv):
    check_eq(drv.list_box().rect, LIST_RECT, "list box position and size")
    b = drv.button()
    check_eq(b.rect, BUTTON_RECT, "button position and size")
    check_eq(b.caption, CAPTION, "button caption")


# The decision table: answers -> questions in order -> the one line appended.
PATHS = [
    (["yes", "yes"], [BURNS_QUICKLY, DISSOLVES_IN_ACETONE], ACETATE),
    (["yes", "no"], [BURNS_QUICKLY, DISSOLVES_IN_ACETONE], COTTON),
    (["no", "no"], [BURNS_QUICKLY, THREADS_FROM_MELT], WOOL),
    (["no", "yes", "yes"], [BURNS_QUICKLY, THREADS_FROM_MELT, SMELL_WHEN_BURNING], KAPRON),
    (["no", "yes", "no"], [BURNS_QUICKLY, THREADS_FROM_MELT, SMELL_WHEN_BURNING], LAVSAN),
]

# Other ways to answer, used at every box of a run.
EVERY_BOX = [
    ("enter", [BURNS_QUICKLY, DISSOLVES_IN_ACETONE], ACETATE),  # Yes is the default
    ("escape", [BURNS_QUICKLY, THREADS_FROM_MELT], WOOL),       # a dismissed box counts as No
    ("close", [BURNS_QUICKLY, THREADS_FROM_MELT], WOOL),        # so does its close button
    ("alt+y", [BURNS_QUICKLY, DISSOLVES_IN_ACETONE], ACETATE),  # the access keys
    ("alt+n", [BURNS_QUICKLY, THREADS_FROM_MELT], WOOL),
]


# The scenarios.

@scenario("startup")
def start_up_state(ctx):
    drv = ctx.start()
    check_eq(drv.window_count(), 1, "windows showing at start")
    w = drv.main_window()
    check_eq(w.title, "Form1", "main window title")
    check_eq((w.client.w, w.client.h), CLIENT_SIZE, "main window client size")
    check(not w.scrollbars, "the main window shows scroll bars of its own")
    check_layout(drv)
    lb = drv.list_box()
    check_eq(lb.lines, [], "list lines at start")
    check_eq(lb.selected, None, "list selection at start")
    check(not lb.vscroll and not lb.hscroll, "the empty list shows scroll bars")
    check_eq(drv.focused(), "list", "keyboard focus at start")
    check(drv.no_box(), "a box is open at start")
    ctx.shot(drv, "main-window")


@scenario("startup", needs=("window", "accessible-names"))
def list_is_named_for_what_it_holds(ctx):
    """Assistive technology calls the list by what it holds, in the
    program's language; its component name is never spoken."""
    drv = ctx.start()
    check_eq(drv.list_box().name, LIST_NAME, "the list's accessible name")


@scenario("startup", needs=("window", "frame"))
def main_window_frame_at_start(ctx):
    drv = ctx.start()
    w = check_window_at_start(drv)
    check(w.resizable, "the main window is not resizable")
    check(w.has_minimize, "the main window has no minimise button")
    check(w.has_maximize, "the main window has no maximise button")


@scenario("paths")
def decision_paths(ctx):
    """Each path of the decision table, answered by clicks on the box's
    buttons; the runs share one start, so this also shows that runs append
    in order."""
    drv = ctx.start()
    lines = []
    for answers, questions, line in PATHS:
        start_run(drv)
        if not lines:
            check_box(drv, questions[0])
            ctx.shot(drv, "question-box")
        answer_run(drv, answers, questions)
        lines.append(line)
        check_eq(drv.list_box().lines, lines, "lines after %s" % "/".join(answers))
    # Closed, not killed: a build with leak checking checks at this exit.
    ctx.close(drv, "the five paths")


@scenario("paths")
def same_answer_at_every_box(ctx):
    """Enter, Escape, the close button and the access keys at every box;
    identical lines are kept, each appended after the last."""
    drv = ctx.start()
    lines = []
    for how, questions, line in EVERY_BOX + EVERY_BOX[1:2]:
        run_once(drv, [how] * len(questions), questions)
        lines.append(line)
        check_eq(drv.list_box().lines, lines, "lines after %s at every box" % how)
    lb = drv.list_box()
    check_eq(lb.selected, None, "selection after runs")
    check_eq(lb.top, 0, "first visible line after runs")


@scenario("keyboard")
def keyboard_on_main_window(ctx):
    drv = ctx.start()
    check_eq(drv.focused(), "list", "focus at start")
    drv.key("Return")
    check(drv.no_box(), "Enter on the list started an identification")
    drv.key("Escape")
    check(drv.no_box(), "Escape on the main window started an identification")
    check(drv.running(), "Escape on the main window ended the program")
    drv.key("Tab")
    wait_focus(drv, "button", "focus after Tab from the list")
    drv.key("Escape")
    check(drv.no_box(), "Escape with the button focused pressed it")
    drv.key("Tab")
    wait_focus(drv, "list", "focus after Tab from the button")
    drv.key("Return")
    check(drv.no_box(), "Enter on the list started an identification")
    check_eq(drv.list_box().lines, [], "lines after keys that start nothing")
    drv.key("Tab")
    wait_focus(drv, "button", "focus after Tab from the list")
    run_once(drv, ["no", "no"], [BURNS_QUICKLY, THREADS_FROM_MELT], start="space")
    check_eq(drv.list_box().lines, [WOOL], "lines after Space on the button")


@scenario("keyboard")
def button_focused_by_a_click_takes_keys(ctx):
    """A run started by a click leaves the focus on the button; Enter and
    Space then press it as they do after Tab."""
    drv = ctx.start()
    lines = []
    for key in ("Return", "space"):
        run_once(drv, ["escape", "escape"], [BURNS_QUICKLY, THREADS_FROM_MELT])
        wait_focus(drv, "button", "focus after a run started by a click")
        run_once(drv, ["yes", "yes"], [BURNS_QUICKLY, DISSOLVES_IN_ACETONE], start=key)
        lines += [WOOL, ACETATE]
        check_eq(drv.list_box().lines, lines, "lines after %s on the clicked button" % key)


# A key held a little longer than a tap: the desktop repeats it, and a
# repeat is no new press. The answer that follows the hold is a new press
# of the same key, which must count as one.
HOLD = 1.5

HELD_IN_A_BOX = [
    # answers before the hold, key held in that box (and the order its keys
    # come up in, when not the key first), the question it leaves open and
    # the tap that answers it, the line
    ([], "Return", None, DISSOLVES_IN_ACETONE, "enter", ACETATE),
    ([], "Escape", None, THREADS_FROM_MELT, "escape", WOOL),
    ([], "alt+n", None, THREADS_FROM_MELT, "alt+n", WOOL),
    # Alt let go first, as a hand often does: N still repeats, in the next
    # box, with no Alt, and is still the one held press
    ([], "alt+n", ("alt", "n"), THREADS_FROM_MELT, "alt+n", WOOL),
    # in the run's last box: the focus goes back to the button, which the
    # repeats must not press
    (["yes"], "Return", None, None, None, ACETATE),
]


@scenario("keyboard")
def held_key_on_the_button_presses_it_once(ctx):
    drv = ctx.start()
    drv.key("Tab")
    lines = []
    for key in ("space", "Return"):
        wait_focus(drv, "button", "focus before holding %s on the button" % key)
        drv.hold_key(key, HOLD)
        check_eq(drv.list_box().lines, lines, "lines after holding %s on the button" % key)
        check_box(drv, BURNS_QUICKLY)
        ctx.shot(drv, "after-holding-%s" % key.lower())
        answer_run(drv, ["escape", "escape"], [BURNS_QUICKLY, THREADS_FROM_MELT])
        lines.append(WOOL)
        check_eq(drv.list_box().lines, lines, "lines after a run started by holding %s" % key)


@scenario("keyboard")
def held_key_in_a_box_answers_only_that_box(ctx):
    drv = ctx.start()
    drv.key("Tab")
    lines = []
    for before, key, release, left_open, tap, line in HELD_IN_A_BOX:
        wait_focus(drv, "button", "focus before the run")
        start_run(drv, "space")
        answer_boxes(drv, before, [BURNS_QUICKLY, DISSOLVES_IN_ACETONE])
        check_box(drv, [BURNS_QUICKLY, DISSOLVES_IN_ACETONE][len(before)])
        what = key + (", %s let go first" % release[0] if release else "")
        wait_focus(drv, "box:Yes", "focus in the box before holding %s" % what)
        drv.hold_key(key, HOLD, release)
        check_eq(drv.list_box().lines, lines + ([line] if left_open is None else []),
                 "lines after holding %s in a box" % what)
        if left_open is not None:
            check_box(drv, left_open)
            drv.answer(tap)
        check(drv.no_box(0.3), "a box is open after holding %s%s" % (what, ", then %s" % tap if tap else ""))
        lines.append(line)
        check_eq(drv.list_box().lines, lines, "lines after holding %s" % what)


@scenario("keyboard")
def key_that_answered_the_last_box_presses_the_button_again(ctx):
    """Runs by keyboard alone, each started and answered with one key: the
    key that answered a run's last box came up while that box went away,
    and its next press, on the button as soon as it has the focus again,
    starts the next run."""
    drv = ctx.start()
    drv.key("Tab")
    lines = []
    for key in ("Return", "Return", "space", "space"):
        wait_focus(drv, "button", "focus on the button after a run answered with %s" % key)
        drv.key(key)
        for q in (BURNS_QUICKLY, DISSOLVES_IN_ACETONE):
            check_box(drv, q)
            wait_focus(drv, "box:Yes", "focus in the box before %s" % key)
            drv.key(key)
            drv.wait_until("the box to close after %s on Yes" % key, lambda q=q: drv.open_box() != q)
        check(drv.no_box(0.3), "a box is open after a run answered with %s" % key)
        lines.append(ACETATE)
        check_eq(drv.list_box().lines, lines, "lines after a run started and answered with %s" % key)


@scenario("keyboard")
def ctrl_and_an_access_key_leave_the_box_on_its_question(ctx):
    """Ctrl+Y and Ctrl+N are a shortcut's keys, not Alt's: on either of the
    box's buttons they answer nothing, where the letters alone would too.
    Escape then answers the box, the one run's line."""
    drv = ctx.start()
    start_run(drv)
    check_box(drv, BURNS_QUICKLY)
    for focus in ("box:Yes", "box:No"):
        wait_focus(drv, focus, "focus in the box before Ctrl")
        for key in ("ctrl+y", "ctrl+n"):
            drv.key(key)
            check(wait.stays(lambda: drv.open_box() == BURNS_QUICKLY, 0.5),
                  "%s with %s focused did not leave the box on its question" % (key, focus[4:]),
                  "the box now: %r" % drv.open_box())
        drv.key("Tab")
    check_eq(drv.list_box().lines, [], "lines after Ctrl and the access keys")
    answer_run(drv, ["escape", "escape"], [BURNS_QUICKLY, THREADS_FROM_MELT])
    check_eq(drv.list_box().lines, [WOOL], "lines after the run")


@scenario("keyboard")
def key_released_in_another_window_is_pressed_again(ctx):
    """Return goes down on the list (where it does nothing) and comes up
    while another window has the focus; back in the window, the next press
    of Return on the button is a new press, not a repeat. Then Return
    answers a run's last box and comes up in another window once the button
    has the focus again: pressed there with no other key between, it starts
    a run."""
    drv = ctx.start()
    drv.release_key_elsewhere("Return")
    check(drv.no_box(0.3), "Enter on the list started an identification")
    wait_focus(drv, "list", "focus after the focus came back")
    drv.key("Tab")
    wait_focus(drv, "button", "focus after Tab from the list")
    run_once(drv, ["enter", "enter"], [BURNS_QUICKLY, DISSOLVES_IN_ACETONE], start="Return")
    check_eq(drv.list_box().lines, [ACETATE], "lines after Enter on the button")
    start_run(drv, "Return")
    answer_boxes(drv, ["enter"], [BURNS_QUICKLY])
    check_box(drv, DISSOLVES_IN_ACETONE)
    wait_focus(drv, "box:Yes", "focus in the run's last box")
    drv.release_key_elsewhere("Return", leads_to="button")
    check_eq(drv.list_box().lines, [ACETATE] * 2, "lines after Return held on the last box's Yes")
    wait_focus(drv, "button", "focus after the focus came back to the button")
    start_run(drv, "Return")
    check_box(drv, BURNS_QUICKLY)


# Access keys under a Russian layout, Russian active (ru,us), as our users
# type: a key by its place (Cyrillic_en is where Y is, Cyrillic_te where N
# is) or by the Latin letter once they switch. Each key pressed in the first
# box with Yes focused, then on the main window; the question it leads to.
# With Alt every box takes them; alone, only a box that takes its access
# keys without Alt too, as Windows' dialog manager does (GTK's take Alt).
LAYOUT_KEYS = [
    ("alt+Cyrillic_en", "Alt + the key where Y is", DISSOLVES_IN_ACETONE),
    ("alt+Cyrillic_te", "Alt + the key where N is", THREADS_FROM_MELT),
    ("alt+y", "Alt+Y", DISSOLVES_IN_ACETONE),
    ("alt+n", "Alt+N", THREADS_FROM_MELT),
]
BARE_LAYOUT_KEYS = [
    ("Cyrillic_en", "the key where Y is alone", DISSOLVES_IN_ACETONE),
    ("Cyrillic_te", "the key where N is alone", THREADS_FROM_MELT),
    ("y", "Y alone", DISSOLVES_IN_ACETONE),
    ("n", "N alone", THREADS_FROM_MELT),
]


def access_keys_under_ru_us(drv, keys, lines):
    """Each of `keys` (rows as LAYOUT_KEYS's), under the ru,us layouts, does
    nothing on the main window and in the first box leads to its question,
    or, where that is None, leaves the box on its own; Escape ends the run.
    `lines` are the list's lines before, and get the runs' lines."""
    for key, what, follows in keys:
        wait_focus(drv, "button", "focus on the button before %s" % what)
        drv.key(key)
        check(drv.no_box(0.3), "%s on the main window started an identification" % what)
        start_run(drv)
        check_box(drv, BURNS_QUICKLY)
        wait_focus(drv, "box:Yes", "focus in the box before %s" % what)
        drv.key(key)
        if follows is None:
            check(not drv.no_box(0.3), "%s answered the box" % what)
            check_box(drv, BURNS_QUICKLY)
            drv.answer("escape")
            follows = THREADS_FROM_MELT
        drv.wait_until("the box after %s" % what, lambda: drv.open_box() not in (None, BURNS_QUICKLY))
        check_box(drv, follows)
        drv.answer("escape")
        lines.append(COTTON if follows == DISSOLVES_IN_ACETONE else WOOL)
        check_eq(drv.list_box().lines, lines, "lines after %s" % what)


@scenario("layout", needs=("window", "key-places"))
def access_keys_whatever_the_layout(ctx):
    """Every key of LAYOUT_KEYS answers the box as its letter does; a held
    Alt + the key where Y is answers one box only; on the main window the
    keys do nothing. The layout comes back afterwards."""
    drv = ctx.start()
    lines = []
    with drv.keyboard_layouts("ru,us"):
        drv.key("Tab")
        access_keys_under_ru_us(drv, LAYOUT_KEYS, lines)
        wait_focus(drv, "button", "focus on the button before the hold")
        start_run(drv)
        check_box(drv, BURNS_QUICKLY)
        wait_focus(drv, "box:Yes", "focus in the box before the hold")
        drv.hold_key("alt+Cyrillic_en", HOLD)
        check_box(drv, DISSOLVES_IN_ACETONE)
        drv.answer("escape")
        check(drv.no_box(0.3), "a box is open after a run answered by a held key and Escape")
        check_eq(drv.list_box().lines, lines + [COTTON], "lines after a held Alt + the key where Y is")


@scenario("layout", needs=("window", "key-places", "bare-access-keys"))
def bare_access_keys_whatever_the_layout(ctx):
    """Every key of BARE_LAYOUT_KEYS, without Alt, answers the box as its
    letter does, and does nothing on the main window."""
    drv = ctx.start()
    with drv.keyboard_layouts("ru,us"):
        drv.key("Tab")
        access_keys_under_ru_us(drv, BARE_LAYOUT_KEYS, [])


@scenario("list")
def list_lines_and_selection(ctx):
    drv = ctx.start()
    run_once(drv, ["yes", "no"], [BURNS_QUICKLY, DISSOLVES_IN_ACETONE])
    run_once(drv, ["no", "no"], [BURNS_QUICKLY, THREADS_FROM_MELT])
    lines = [COTTON, WOOL]
    drv.click_list_line(1)
    wait_selected(drv, 1)
    check(drv.no_box(), "a click on a line started an identification")
    drv.click_list_line(0, double=True)
    wait_selected(drv, 0)
    check(drv.no_box(), "a double click on a line started an identification")
    drv.key("Return")
    check(drv.no_box(), "Enter on a selected line started an identification")
    lb = drv.list_box()
    check_eq(lb.lines, lines, "lines after clicks on them")
    check_eq(lb.selected, 0, "selection after Enter")
    check_eq(drv.window_count(), 1, "windows after clicks on lines")

    # Fill the list past its height: the scroll bar comes only then, the
    # newest line is appended at the bottom and not scrolled into view.
    while not drv.list_box().vscroll:
        check(len(lines) < 40, "no vertical scroll bar with %d lines" % len(lines))
        run_once(drv, ["escape", "escape"], [BURNS_QUICKLY, THREADS_FROM_MELT])
        lines.append(WOOL)
    check(len(lines) > 5, "vertical scroll bar with only %d lines" % len(lines))
    run_once(drv, ["no", "yes", "no"], [BURNS_QUICKLY, THREADS_FROM_MELT, SMELL_WHEN_BURNING])
    lines.append(LAVSAN)
    lb = drv.list_box()
    check_eq(lb.lines, lines, "lines after %d runs" % len(lines))
    check(lb.vscroll, "the vertical scroll bar went away")
    check(not lb.hscroll, "a horizontal scroll bar in the list")
    check_eq(lb.top, 0, "first visible line after appending")
    check_eq(lb.selected, 0, "selection after appending")
    ctx.shot(drv, "full-list")


@scenario("list")
def enter_in_a_list_with_no_selection(ctx):
    """With lines in the list and none of them selected, Enter in the list
    selects none and starts nothing (a list's own "activate the cursor
    line" must not pick the first)."""
    drv = ctx.start()
    run_once(drv, ["yes", "no"], [BURNS_QUICKLY, DISSOLVES_IN_ACETONE])
    run_once(drv, ["no", "no"], [BURNS_QUICKLY, THREADS_FROM_MELT])
    drv.key("Tab")
    wait_focus(drv, "list", "focus after Tab from the button")
    check_eq(drv.list_box().selected, None, "selection after Tab into the list")
    drv.key("Return")
    check(drv.no_box(), "Enter in the list with no line selected started an identification")
    lb = drv.list_box()
    check_eq(lb.selected, None, "selection after Enter in the list")
    check_eq(lb.lines, [COTTON, WOOL], "lines after Enter in the list")


@scenario("modality")
def box_is_modal(ctx):
    drv = ctx.start()
    run_once(drv, ["no", "no"], [BURNS_QUICKLY, THREADS_FROM_MELT])
    drv.click_button()
    check_box(drv, BURNS_QUICKLY)
    # The main window takes no input while the box is open.
    drv.click_list_line(0)
    drv.click_button()
    check_eq(drv.window_count(), 2, "windows while a box is open")
    check_eq(drv.list_box().selected, None, "selection after a click behind the box")
    # The box answered goes from sight as the next one opens.
    drv.answer("yes")
    check_box(drv, DISSOLVES_IN_ACETONE)
    wait.until_equal("windows at the run's second box", drv.window_count, 2)
    answer_run(drv, ["no"], [DISSOLVES_IN_ACETONE])
    check_eq(drv.list_box().lines, [WOOL, COTTON], "lines after a run with clicks behind its box")
    check_eq(drv.window_count(), 1, "windows after the run")


# The tests' own program (tests/focus): its button asks FOCUS_FIRST, and its
# handler gives the list the focus; on Yes it asks FOCUS_GIVEN after that.
FOCUS_FIRST = "Another box after the focus?"
FOCUS_GIVEN = "The list was given the focus."
FOCUS_RUNS = [
    # answers, questions, when the handler gives the focus
    (["yes", "no"], [FOCUS_FIRST, FOCUS_GIVEN], "while its run's boxes are up"),
    (["no"], [FOCUS_FIRST], "after its last box"),
]


@scenario("modality")
def focus_the_program_gives_stands_after_its_boxes(ctx):
    """The focus a handler gives while its run's boxes are up, or after its
    last box, is where the focus is once the boxes have gone, not where it
    was before the run (on the button, clicked)."""
    drv = ctx.start(program=ctx.own_program("focus"))
    for answers, questions, when in FOCUS_RUNS:
        run_once(drv, answers, questions)
        what = "the focus after a run that gave it to the list " + when
        wait_focus(drv, "list", what)
        check(wait.stays(lambda: drv.focused() == "list", 0.5), what + " did not stay there",
              "now on %r" % drv.focused())
    ctx.shot(drv, "focus-on-the-list")


@scenario("modality", needs=("window", "frame"))
def close_request_during_a_box_is_refused(ctx):
    # A close request to the main window ends neither the program nor the run.
    drv = ctx.start()
    drv.click_button()
    check_box(drv, BURNS_QUICKLY)
    drv.close_main()
    check(drv.running(), "a close request while a box is open ended the program")
    answer_run(drv, ["yes", "no"], [BURNS_QUICKLY, DISSOLVES_IN_ACETONE])
    check(drv.running(), "the program ended after a run with a close request")
    check_eq(drv.list_box().lines, [COTTON], "lines after a run with a close request")
    check_eq(drv.window_count(), 1, "windows after the run")


@scenario("window", needs=("window", "frame"))
def resize_keeps_the_controls(ctx):
    drv = ctx.start()
    run_once(drv, ["enter", "enter"], [BURNS_QUICKLY, DISSOLVES_IN_ACETONE])
    for w, h in [(520, 430), (150, 120), CLIENT_SIZE]:
        drv.resize_main(w, h)
        st = drv.main_window()
        check_eq((st.client.w, st.client.h), (w, h), "client size after resizing")
        check(not st.scrollbars, "the window shows scroll bars at %dx%d" % (w, h))
        check_layout(drv)
        if w < 245:
            ctx.shot(drv, "shrunk")
    check_eq(drv.list_box().lines, [ACETATE], "lines after resizing")


def _ink(ctx, drv, rect, inset):
    """The bounding box of what is drawn dark (text) inside rect, in screen
    coordinates, leaving out `inset` pixels along its edges (frames and
    bevels); None when nothing is. The same in two screenshots one after
    the other, so that a paint still under way does not count."""
    folder = ctx.new_dir("ink")
    last = _ink_once(drv, os.path.join(folder, "0.png"), rect, inset)
    for i in range(1, 20):
        time.sleep(0.1)
        now = _ink_once(drv, os.path.join(folder, "%d.png" % i), rect, inset)
        if now == last:
            return now
        last = now
    raise AssertionError("what is drawn in %r keeps changing" % (rect,))


def _ink_once(drv, path, rect, inset):
    drv.screenshot(path)
    x, y, w, h = rect.x + inset, rect.y + inset, rect.w - 2 * inset, rect.h - 2 * inset
    raw = subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage",
                          "-colorspace", "Gray", "-depth", "8", "gray:-"],
                         capture_output=True, check=True, timeout=30).stdout
    check_eq(len(raw), w * h, "pixels read from the screen")
    dark = [i for i, v in enumerate(raw) if v < 96]
    if not dark:
        return None
    xs = [i % w for i in dark]
    ys = [i // w for i in dark]
    return Rect(x + min(xs), y + min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)


def _margins(outer, inner):
    """Left, top, right and bottom distances of inner from outer's edges."""
    return (inner.x - outer.x, inner.y - outer.y,
            outer.x + outer.w - inner.x - inner.w, outer.y + outer.h - inner.y - inner.h)


def _inside(outer, inner):
    return min(_margins(outer, inner)) >= 0


@scenario("dpi", needs=("window", "frame", "screen"))
def scaled_to_the_screen(ctx):
    """On a desktop of another resolution the window is its description
    scaled by that resolution over 96: its place, its client area and both
    controls. The texts grow with it and still fit: the caption whole inside
    the button, the longest result line inside the list, the question and
    the buttons inside the box."""
    s = ctx.screen
    drv = ctx.start()
    w = check_window_at_start(drv, s, " at %s" % s)
    check_eq(drv.list_box().rect, s.rect(LIST_RECT), "list box position and size at %s" % s)
    b = drv.button()
    check_eq(b.rect, s.rect(BUTTON_RECT), "button position and size at %s" % s)
    check_eq(b.caption, CAPTION, "button caption")

    def on_screen(r):
        return Rect(w.client.x + r.x, w.client.y + r.y, r.w, r.h)

    # Before the button has the focus, so no focus frame is drawn in it.
    button = on_screen(b.rect)
    caption = _ink(ctx, drv, button, s.px(3))
    check(caption is not None, "nothing drawn in the button at %s" % s)
    check(min(_margins(button, caption)) >= s.px(10) and caption.h >= s.px(7),
          "the caption does not fit the button whole at %s (or did not grow)" % s,
          "button %r, caption drawn at %r" % (button, caption))

    start_run(drv)
    check_box(drv, BURNS_QUICKLY)
    g = drv.box_geometry()
    check(g.texts and len(g.buttons) == 2, "the box shows no text or not two buttons", g)
    for r in g.texts + g.buttons:
        check(_inside(g.client, r), "the box cuts off its text or a button at %s" % s, r, g.client)
    ctx.shot(drv, "question-box")
    answer_run(drv, ["yes", "yes"], [BURNS_QUICKLY, DISSOLVES_IN_ACETONE])
    check_eq(drv.list_box().lines, [ACETATE], "lines after the run")

    # The button has the focus now, not the list: no focus frame in the list.
    lst = on_screen(drv.list_box().rect)
    line = _ink(ctx, drv, lst, s.px(3))
    check(line is not None, "the line is not drawn in the list at %s" % s)
    check(_margins(lst, line)[2] >= s.px(8) and line.h >= s.px(7),
          "the line %r does not fit the list at %s (or did not grow)" % (ACETATE, s),
          "list %r, line drawn at %r" % (lst, line))
    ctx.shot(drv, "main-window")


@scenario("lifecycle", needs=("window", "frame", "exit"))
def close_ends_with_code_0_and_leaves_nothing(ctx):
    home, cwd = ctx.new_dir("home"), ctx.new_dir("cwd")
    drv = ctx.start(home=home, cwd=cwd)
    run_once(drv, ["no", "yes", "yes"], [BURNS_QUICKLY, THREADS_FROM_MELT, SMELL_WHEN_BURNING])
    ctx.close(drv, "a run")
    check_eq(ctx.leftovers(home), [], "files left in HOME")
    check_eq(ctx.leftovers(cwd), [], "files left in the working directory")


@scenario("lifecycle", needs=("window", "frame", "exit"))
def arguments_are_ignored(ctx):
    home, cwd = ctx.new_dir("home"), ctx.new_dir("cwd")
    drv = ctx.start(args=["--display=:99", "foo", "--help"], home=home, cwd=cwd)
    check_eq(drv.window_count(), 1, "windows at start with arguments")
    w = check_window_at_start(drv, what=" with arguments")
    check_eq(w.title, "Form1", "title with arguments")
    check_layout(drv)
    check_eq(drv.list_box().lines, [], "lines at start with arguments")
    drv.key("alt+F4")  # the window manager's close key, this time
    check_eq(drv.wait_exit(), 0, "exit code with arguments")
    check_eq(ctx.leftovers(home), [], "files left in HOME")
    check_eq(ctx.leftovers(cwd), [], "files left in the working directory")


def icon_tool():
    """The program's icon tool, which draws its artwork at any size."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources"))
    import mkicon
    return mkicon


def _icon_difference(argb, rgba):
    """Mean difference per channel, colours weighted by their opacity."""
    total = 0.0
    for k, px in enumerate(argb):
        a, r, g, b = px >> 24, (px >> 16) & 255, (px >> 8) & 255, px & 255
        er, eg, eb, ea = rgba[4 * k:4 * k + 4]
        total += abs(a - ea) + sum(abs(x * a - y * ea) / 255 for x, y in ((r, er), (g, eg), (b, eb)))
    return total / (4 * len(argb))


@scenario("startup", needs=("window", "frame", "exit"))
def window_icon_is_the_programs_own(ctx):
    # The window carries the program's spool-and-needle icon, not a
    # toolkit's default: each image it publishes matches our artwork drawn
    # at that size.
    mkicon = icon_tool()
    drv = ctx.start()
    icons = drv.window_icons()
    check(icons, "the main window publishes no icon")
    for w, h, argb in icons:
        check_eq(w, h, "icon image is square")
        diff = _icon_difference(argb, mkicon.draw(w))
        check(diff < 12, "the %dx%d window icon is not the program's artwork (mean difference %.1f)" % (w, h, diff))
    ctx.close(drv, "a look at its icon")
