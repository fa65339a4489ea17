"""What an end-to-end test may do to the running program and see of it:
the actions of a person at the desktop, and the state read from outside the
process (the accessibility tree on Linux, Win32 messages under Wine, the
browsers' own protocols for the page).

Each backend has one driver module NAME_driver.py implementing Driver, with
a function make(program, desktop) -> Driver that run.py calls and the set
CAPABILITIES of what its program has (see below). scenarios.py holds the
scenarios written once for all of them; NAME_scenarios.py, or the module
that the driver's SCENARIOS names (the browsers share web_scenarios.py),
those for that driver alone. Scenarios use only the public methods of a
driver."""

import contextlib
import subprocess
from dataclasses import dataclass
from typing import List, Optional, Tuple

import proc
import wait
import x11
from x11 import Rect  # the contract's screen geometry


def mul_div(value, numerator, denominator):
    """value * numerator / denominator rounded to the nearest integer, halves
    away from zero: how the program scales its lengths."""
    q, r = divmod(abs(value) * numerator, denominator)
    q += 2 * r >= denominator
    return q if value >= 0 else -q


@dataclass(frozen=True)
class Screen:
    """The desktop a program is started on: its font resolution in dots per
    inch (Xft.dpi or GDK_DPI_SCALE on Linux, LogPixels under Wine) and the
    toolkit's own integer scale on top of it (GDK_SCALE; 1 under Wine)."""
    dpi: int = 96
    scale: int = 1

    def px(self, value):
        """A length of the window description in pixels of this screen."""
        return mul_div(value, self.dpi, 96) * self.scale

    def rect(self, r):
        return Rect(self.px(r.x), self.px(r.y), self.px(r.w), self.px(r.h))

    def __str__(self):
        return "%ddpi" % self.dpi + ("x%d" % self.scale if self.scale != 1 else "")


@dataclass
class WindowState:
    title: str
    outer: Rect          # frame included, screen coordinates
    client: Rect         # client area, screen coordinates
    resizable: bool
    has_minimize: bool
    has_maximize: bool
    enabled: bool        # False while a modal box disables it
    scrollbars: bool     # the window's own scroll bars


@dataclass
class BoxState:
    title: str
    text: str
    buttons: List[str]        # captions as the user sees them, e.g. ["Yes", "No"]
    access_keys: List[str]    # e.g. ["y", "n"]
    default: Optional[str]    # caption of the default button; None unless exactly one
    has_icon: bool            # the question-mark icon shows
    modal_to_main: bool
    description: str = ""     # its accessible description (the capability "accessible-names")


@dataclass
class ListState:
    rect: Rect           # relative to the main window's client area
    lines: List[str]
    selected: Optional[int]
    vscroll: bool
    hscroll: bool
    top: int = 0         # index of the first visible line
    name: str = ""       # its accessible name (the capability "accessible-names")


@dataclass
class BoxGeometry:
    client: Rect         # the box's client area, screen coordinates
    texts: List[Rect]    # its message, screen coordinates
    buttons: List[Rect]  # its buttons, screen coordinates
    icon: Optional[Rect] = None  # its icon, screen coordinates, where the driver reads it


@dataclass
class ButtonState:
    rect: Rect           # relative to the main window's client area
    caption: str


class ProcessNotOurs:
    """What the drivers use of a Popen, for a program that a launcher or the
    shell started rather than this process: a subclass gives poll() (and
    terminate() or kill() as the platform allows), wait() polls it."""

    pid = None
    returncode = None

    def poll(self):
        raise NotImplementedError

    def wait(self, timeout=None):
        if not wait.poll(lambda: self.poll() is not None, float("inf") if timeout is None else timeout):
            raise subprocess.TimeoutExpired("process %d" % self.pid, timeout)
        return self.returncode


# What a driver and its program have, and what may be read of them: a
# scenario names all it needs (@scenario's needs, by default a window), and
# run.py runs it only with a driver whose CAPABILITIES hold them all; that
# is the one filter, for --list, --list-groups and the ctest tests alike.
# What only one driver has is no capability: the scenarios that need it are
# that driver's own (NAME_scenarios.py) and use its own methods.
CAPABILITY_NAMES = {
    "window": "a main window with its list, its button and its question boxes, seen and used through Driver's "
              "methods (main_window, list_box, button, box, focused, click_button, key, answer, ...); a key held "
              "in a box (hold_key) repeats there as a keyboard's does while the box closes and the next one opens",
    "frame": "a window manager's frame around the main window: its place on the screen, its buttons, closing and "
             "resizing through it (close_main, resize_main), the icon it shows (window_icons)",
    "exit": "a process that ends with exit code 0 when its main window closes (wait_exit), started with arguments, "
            "a HOME and a working folder",
    "screen": "a desktop started at a chosen resolution (start's screen), and the box's geometry read from it "
              "(box_geometry)",
    "entry": "the program started through its installed desktop entry (run.py --launch), as a desktop's launcher "
             "does",
    "requests": "what the page fetches and keeps as the browser sees it (requests, stored), and the network "
                "taken away (go_offline)",
    "viewport": "a page whose viewport the driver sets, as a phone's screen (set_viewport, box_bounds)",
    "touch": "a page under a touch screen's coarse pointer (emulate_coarse_pointer)",
    "sideways-list": "a list box that scrolls sideways to a line wider than it, as the page asks: not WebKit's, "
                     "which draws its lines itself and scrolls them only up and down",
    "without-builtins": "the page opened again without one of the browser's built-ins (open_without), as in a "
                        "browser that has not got it yet, or with its scripts turned off (open_without_scripts)",
    "bare-access-keys": "a box's access keys answer without Alt too while one of its buttons has the focus, as "
                        "Windows' dialog manager takes them (GTK's take Alt)",
    "key-places": "a key named by the keysym it types under another layout (keyboard_layouts) reaches the program "
                  "with its place on the keyboard too, as a keyboard's does: the key where Y is",
    "accessible-names": "the accessible names and descriptions that assistive technology is given "
                        "(list_box().name, box().description)",
    "speaks-the-page": "a page in a real browser as a screen reader speaks it, started after the reader, with keys "
                       "from the X server's keyboard (key, wait_speech, speech) and nothing else read of it",
}
# What a desktop program has (GTK's, and Windows' under Wine): a window
# manager's window with its process...
DESKTOP_WINDOW = frozenset({"window", "frame", "exit", "screen"})
# ...and real keys from the X server's keyboard, with their places.
X_KEYBOARD = frozenset({"key-places"})


# The ways to answer a box (Driver.answer) and the key each that is a key
# sends.
ANSWERS = ("yes", "no", "enter", "escape", "close", "alt+y", "alt+n")
ANSWER_KEYS = {"enter": "Return", "escape": "Escape", "alt+y": "alt+y", "alt+n": "alt+n"}


class Driver:
    """One running program. Methods raise AssertionError with a clear message
    when what they wait for does not happen within their timeout."""

    CAPABILITIES = frozenset()

    def start(self, args=(), env=None, cwd=None, screen=Screen()) -> None:
        """Starts the program on a desktop of that resolution and waits for
        its main window to show and take the focus. Every rectangle the
        driver reports is in pixels of that screen."""
        raise NotImplementedError

    # The program's process (a subprocess.Popen), set by start().
    proc = None

    def running(self) -> bool:
        """True while the process has not ended."""
        return self.proc is not None and self.proc.poll() is None

    def output(self) -> str:
        """What the program has written to its standard output and error."""
        raise NotImplementedError

    # What a user sees.
    def main_window(self) -> WindowState:
        raise NotImplementedError

    def list_box(self) -> ListState:
        raise NotImplementedError

    def button(self) -> ButtonState:
        raise NotImplementedError

    def focused(self) -> str:
        """'list', 'button', 'box:<caption>' or 'other'."""
        raise NotImplementedError

    def box(self, timeout=5.0) -> BoxState:
        """The open question box; waits for it to appear."""
        raise NotImplementedError

    def box_geometry(self) -> BoxGeometry:
        """Where the open box's message and buttons are."""
        raise NotImplementedError

    def no_box(self, timeout=1.0) -> bool:
        """True when no question box is (or stays) open."""
        raise NotImplementedError

    def open_box(self):
        """The question of the box showing now, or None; no waiting. Raises
        when more than one box shows."""
        box = self._only_box(self._open_boxes())
        return None if box is None else self._box_text(box)

    # What a driver gives of the boxes, in its own terms: a box is whatever
    # it reads one as (an accessible, driver.exe's record, a page's node).
    def _open_boxes(self) -> list:
        """The boxes showing now."""
        raise NotImplementedError

    def _box_text(self, box) -> str:
        raise NotImplementedError

    @staticmethod
    def _only_box(boxes):
        """The one box of those showing, or None: the program shows one box
        at a time, and two at once is a fault of its, whoever looks."""
        if len(boxes) > 1:
            raise AssertionError("%d question boxes open at once" % len(boxes))
        return boxes[0] if boxes else None

    def rss_kb(self) -> int:
        """The program's resident set size, in kB."""
        return proc.rss_kb(self.proc.pid)

    def window_count(self) -> int:
        """Top-level windows of the program that are showing."""
        raise NotImplementedError

    # What a user does, through real input.
    def click_button(self):
        raise NotImplementedError

    def click_list_line(self, index, double=False):
        raise NotImplementedError

    def click_in(self, where, fx, fy, double=False):
        """A click at the fractions fx, fy of the client area of the main
        window (where="main") or of the open box ("box"), whatever is there."""
        raise NotImplementedError

    def key(self, keysym):
        """A key press to whatever has the focus, e.g. 'Return', 'Tab'."""
        raise NotImplementedError

    def hold_key(self, keysym, seconds, release=None):
        """Holds a key (or a combination such as 'alt+n') down for `seconds`
        and lets it go; the X server repeats the key meanwhile, as it does
        for a person's finger. Its keys come up in the order `release` names
        them, x11.RELEASE_GAP apart, the key repeating while it is still down
        (("alt", "n"): Alt first); by default the key, then its modifiers.
        Returns once the program has had the events."""
        raise NotImplementedError

    @contextlib.contextmanager
    def keyboard_layouts(self, layouts):
        """The desktop's keyboard layouts for a while, as setxkbmap names
        them ("ru,us": Russian, and Latin a group switch away), the first one
        active; the ones before come back afterwards. Keys are then named by
        the keysym they type there: 'Cyrillic_en' is the key where Y is."""
        before = x11.keyboard_layouts()
        x11.set_keyboard_layouts(layouts)
        try:
            yield
        finally:
            x11.set_keyboard_layouts(before)

    def release_key_elsewhere(self, keysym, leads_to=None):
        """Puts a key down in the focused window and, once the focus is
        `leads_to` when given (as focused() names it: "button" when the key
        answers a run's last box), moves the keyboard focus out of the
        program (as a click into another program does), lets the key come
        up there, and gives the focus back."""
        raise NotImplementedError

    def _wait_focus_after(self, keysym, leads_to):
        """release_key_elsewhere's wait for what the key down leads to."""
        if leads_to is not None:
            wait.until_equal("the focus with %s down" % keysym, self.focused, leads_to)

    def answer(self, how):
        """Answers the open box (waiting for it to show): 'yes'/'no' (a
        click on that button), 'close' (the box's close button), or a key:
        'enter', 'escape', 'alt+y', 'alt+n'. Returns once that box has
        closed; the next may already show."""
        if how not in ANSWERS:
            raise ValueError("answer: no way %r" % how)
        box = self._box_to_answer()
        if how in ("yes", "no"):
            point = self._box_button_point(box, how.capitalize())
            if point is None:
                raise AssertionError("the box has no button %r" % how.capitalize())
            self.click_at(*point)
        elif how == "close":
            self.click_at(*self._box_close_point(box))
        else:
            self._box_key(box, ANSWER_KEYS[how])
        self.wait_until("the box to close after answering %r" % how, lambda: self._box_gone(box), 5)

    def _box_to_answer(self):
        """The one box showing, once it is up and takes input."""
        raise NotImplementedError

    def _box_button_point(self, box, caption):
        """A point of the screen on the box's button of that caption; None
        when it has none."""
        raise NotImplementedError

    def _box_close_point(self, box):
        """A point of the screen on the box's close button."""
        raise NotImplementedError

    def _box_key(self, box, keysym):
        self.key(keysym)

    def _box_gone(self, box) -> bool:
        raise NotImplementedError

    def close_main(self):
        """A close request to the main window, as its close button makes."""
        raise NotImplementedError

    def resize_main(self, client_w, client_h):
        """Drags the frame's bottom-right corner until the client area is
        client_w x client_h, as a person resizes."""
        frame = self.main_frame()
        x, y = frame.corner_grip()
        self.drag(x, y, x + client_w - frame.client.w, y + client_h - frame.client.h)
        try:
            self.wait_until("the client area to become %dx%d" % (client_w, client_h),
                            lambda: self._has_client_size(client_w, client_h), 5)
        except AssertionError:
            pass  # the scenario reports the size it got
        x11.move(0, 0)

    def _has_client_size(self, client_w, client_h):
        c = self.main_window().client
        return (c.w, c.h) == (client_w, client_h)

    # The desktop under the program: what the scenarios for one backend need.
    def main_frame(self) -> x11.Frame:
        """The frame the window manager draws around the main window."""
        raise NotImplementedError

    def kill_connection(self):
        """Has the X server drop the program's connection, as xkill does."""
        raise NotImplementedError

    def window_icons(self) -> List[Tuple[int, int, List[int]]]:
        """The main window's icon images as it publishes them for the window
        manager: (width, height, ARGB pixels) each."""
        found = x11.visible_windows(title=self.main_window().title)
        return [icon for w in found for icon in w.icons()]

    def click_at(self, x, y, double=False):
        """A click at a point of the screen."""
        x11.click(x, y, double)

    def drag(self, x0, y0, x1, y1):
        """A drag with button 1 from one point of the screen to another."""
        x11.drag(x0, y0, x1, y1)

    def wait_until(self, what, read, timeout=5.0):
        """Waits for read() to give something true and returns it."""
        return wait.until(what, read, timeout)

    def screenshot(self, path):
        x11.screenshot(path)

    def wait_exit(self, timeout=10.0) -> int:
        """Waits for the process to end and returns its exit code."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program still runs %.0fs after it was closed" % timeout)

    def stop(self):
        """Ends the process however it must (cleanup after a failure)."""
        raise NotImplementedError
