"""What the X server and openbox say about the program's windows, and a
person's input through the X server (xdotool, XTest): the one place that
knows window geometry, the frame openbox draws and where its buttons are.

Everything talks to the display of this process's environment, which
Desktop points at itself."""

import re
import subprocess
import time
from dataclasses import dataclass

import wait


@dataclass
class Rect:
    x: int
    y: int
    w: int
    h: int


def _run(*argv):
    r = subprocess.run([str(a) for a in argv], capture_output=True, text=True, timeout=30)
    return r.returncode, r.stdout, r.stderr


def _xdotool(*args):
    rc, out, err = _run("xdotool", *args)
    if rc != 0:
        raise AssertionError("xdotool %s failed: %s" % (" ".join(map(str, args)), err.strip()))
    return out


@dataclass
class Extents:
    """_NET_FRAME_EXTENTS: the frame's width on each side of the client."""
    left: int
    right: int
    top: int
    bottom: int


class Window:
    """One top-level X window (a client window that openbox frames)."""

    def __init__(self, wid):
        self.wid = int(wid)

    def _info(self):
        rc, out, _ = _run("xwininfo", "-id", self.wid)
        return out if rc == 0 else None

    def viewable(self):
        out = self._info()
        return out is not None and "Map State: IsViewable" in out

    def client(self):
        """The client area in root coordinates."""
        out = self._info()
        if out is None:
            raise AssertionError("window %#x is gone" % self.wid)

        def field(name):
            return int(re.search(name + r":\s+(-?\d+)", out).group(1))
        return Rect(field("Absolute upper-left X"), field("Absolute upper-left Y"),
                    field("Width"), field("Height"))

    def prop(self, name, *fmt):
        rc, out, _ = _run("xprop", "-id", self.wid, *fmt, name)
        return out if rc == 0 else ""

    def frame_extents(self):
        """The frame's extents, or None while the window has no frame."""
        m = re.search(r"= (\d+), (\d+), (\d+), (\d+)", self.prop("_NET_FRAME_EXTENTS"))
        return Extents(*(int(v) for v in m.groups())) if m else None

    def frame(self):
        ext = self.frame_extents()
        if ext is None:
            raise AssertionError("window %#x has no frame" % self.wid)
        return Frame(self.client(), ext)

    def outer(self):
        """The frame's outer rectangle; the client's while it has no frame."""
        ext = self.frame_extents()
        return Frame(self.client(), ext).outer if ext is not None else self.client()

    def allowed_actions(self):
        return set(re.findall(r"_NET_WM_ACTION_\w+", self.prop("_NET_WM_ALLOWED_ACTIONS")))

    def transient_for(self):
        m = re.search(r"window id # (0x[0-9a-f]+)", self.prop("WM_TRANSIENT_FOR"))
        return int(m.group(1), 16) if m else None

    def kill_client(self):
        """Has the X server close the connection of the client that made
        this window, as xkill does."""
        _xdotool("windowkill", self.wid)

    def icons(self):
        """The images of _NET_WM_ICON, where both toolkits publish the window
        icon for the window manager: (width, height, [ARGB, ...]) each."""
        _, _, values = self.prop("_NET_WM_ICON", "-notype", "32c").partition("=")
        nums = [int(v) for v in values.replace(",", " ").split() if v.isdigit()]
        icons, i = [], 0
        while i + 2 <= len(nums):
            w, h = nums[i], nums[i + 1]
            icons.append((w, h, nums[i + 2:i + 2 + w * h]))
            i += 2 + w * h
        return icons


def visible_windows(pid=None, title=None):
    """The viewable top-level windows of a process, or with a title."""
    args = ["search", "--onlyvisible"]
    if pid is not None:
        args += ["--pid", pid]
    if title is not None:
        args += ["--name", "^%s$" % title]
    rc, out, _ = _run("xdotool", *args)
    return [Window(w) for w in out.split()] if rc == 0 else []


def window_at(title, client):
    """The window titled `title` whose client area is `client` (several
    windows may share a title)."""
    found = visible_windows(title=title)
    for w in found:
        try:
            if w.client() == client:
                return w
        except AssertionError:
            continue
    raise AssertionError("no X window titled %r at %r (found %d)" % (title, client, len(found)))


# openbox's frame in its default theme (Clearlooks, title layout NLIMC: icon,
# label, then iconify, maximise and close at the right end of the title bar).
# The buttons are 12 px squares 16 px apart; the close button's centre is
# 11 px in from the frame's right edge and 10 px down from its top. The
# bottom edge is a handle whose ends are grips that resize the window by its
# corners.
TITLE_BUTTONS = ("close", "maximise", "iconify")  # from the right
BUTTON_PITCH = 16
CLOSE_FROM_RIGHT = 11
CLOSE_FROM_TOP = 10


class Frame:
    """The frame openbox draws around one client area."""

    def __init__(self, client, extents):
        self.client = client
        self.extents = extents

    @property
    def outer(self):
        c, e = self.client, self.extents
        return Rect(c.x - e.left, c.y - e.top, c.w + e.left + e.right, c.h + e.top + e.bottom)

    def title_button(self, which):
        """The centre of one of the title bar's buttons."""
        o = self.outer
        step = TITLE_BUTTONS.index(which)
        return o.x + o.w - CLOSE_FROM_RIGHT - step * BUTTON_PITCH, o.y + CLOSE_FROM_TOP

    def corner_grip(self):
        """A point on the grip at the bottom-right corner."""
        o = self.outer
        return o.x + o.w - 2, o.y + o.h - 2

    def beside(self, x, y, within):
        """The point (x, y), or, when it falls on the frame's own parts (the
        title bar, its buttons and icon, the edges), the nearest point off
        them: beside the frame inside the rectangle `within`, or in the
        client area. A click on the icon opens openbox's window menu, which
        takes the keyboard until it is dismissed: no key reaches a program."""
        o, c = self.outer, self.client
        if not o.x <= x < o.x + o.w or not o.y <= y < o.y + o.h or (
                c.x <= x < c.x + c.w and c.y <= y < c.y + c.h):
            return x, y
        inside = (min(max(x, c.x), c.x + c.w - 1), min(max(y, c.y), c.y + c.h - 1))
        points = [inside, (x, o.y - 1), (x, o.y + o.h), (o.x - 1, y), (o.x + o.w, y)]
        points = [p for p in points if p == inside or (within.x <= p[0] < within.x + within.w
                                                       and within.y <= p[1] < within.y + within.h)]
        return min(points, key=lambda p: abs(p[0] - x) + abs(p[1] - y))


# A person's input.

def move(x, y):
    _xdotool("mousemove", x, y)


def click(x, y, double=False):
    """Moves the pointer there, lets the move arrive, and clicks button 1."""
    move(x, y)
    time.sleep(0.05)
    if double:
        _xdotool("click", "--repeat", 2, "--delay", 80, 1)
    else:
        _xdotool("click", 1)


def drag(x0, y0, x1, y1, steps=5):
    """Presses button 1 at x0,y0, moves to x1,y1 in steps and lets go."""
    move(x0, y0)
    time.sleep(0.1)
    _xdotool("mousedown", 1)
    time.sleep(0.1)
    for i in range(1, steps + 1):
        move(x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
        time.sleep(0.05)
    _xdotool("mouseup", 1)


def key(keysym):
    """A key press (with its release) to whatever has the focus."""
    _xdotool("key", "--clearmodifiers", keysym)


def key_as_typed(keysym):
    """A key with its modifiers ('alt+y') as a person types it: the key
    comes up before the modifiers it was pressed with, the last pressed
    first. xdotool's `key` lets them up in the order they went down, Alt
    before the letter, which a screen reader in a page's browse mode takes
    for the letter alone (Orca's bare Y is a command of its own)."""
    hold_key(keysym, 0)


def key_down(keysym):
    _xdotool("keydown", keysym)


def key_up(keysym):
    _xdotool("keyup", keysym)


# The time between two keys of a held combination coming up, when a hold
# names their order: long enough for the key left down to repeat.
RELEASE_GAP = 0.1


def release_order(keysym, release=None):
    """The names of a held combination's keys ('alt+n') in the order they
    come up: `release`, which must name each of them once, or by default
    the key and then its modifiers, the last pressed first."""
    keys = keysym.split("+")
    if release is None:
        return list(reversed(keys))
    if sorted(release) != sorted(keys):
        raise ValueError("release %r does not name the keys of %r" % (release, keysym))
    return list(release)


def hold_key(keysym, seconds, release=None):
    """Holds a key down for `seconds` (the server repeats it meanwhile, if
    the desktop has it repeat held keys) and lets it go, its keys one by
    one in their order (release_order), RELEASE_GAP apart when
    `release` names it. One xdotool run, so that no gap of ours comes
    between them."""
    args = ["keydown", keysym, "sleep", seconds]
    for i, name in enumerate(release_order(keysym, release)):
        if i and release is not None:
            args += ["sleep", RELEASE_GAP]
        args += ["keyup", name]
    _xdotool(*args)


def keyboard_layouts():
    """The keyboard layouts as setxkbmap sets them, e.g. "us" or "ru,us"."""
    rc, out, err = _run("setxkbmap", "-query")
    found = re.search(r"^layout:\s*(\S+)", out, re.M) if rc == 0 else None
    if found is None:
        raise AssertionError("setxkbmap -query gave no layout: %s" % (err.strip() or out))
    return found.group(1)


def set_keyboard_layouts(layouts):
    rc, _, err = _run("setxkbmap", "-layout", layouts)
    if rc != 0:
        raise AssertionError("setxkbmap -layout %s failed: %s" % (layouts, err.strip()))


def focused_window():
    """The window with the keyboard focus; None while it is on none (between
    two windows)."""
    rc, out, _ = _run("xdotool", "getwindowfocus")
    return out.strip() if rc == 0 else None


def release_key_in_another_window(keysym):
    """Lets a held key come up while another program's window has the
    keyboard focus."""
    in_another_window(lambda: key_up(keysym))


def in_another_window(then=lambda: None):
    """Gives the keyboard focus to another program's window (an xmessage
    box, which openbox focuses as it maps it), calls then() there, and
    closes that window; openbox gives the focus back to the window that had
    it before."""
    wait.until("a window with the keyboard focus", lambda: focused_window() is not None, 10)
    had = focused_window()
    other = subprocess.Popen(["xmessage", "-name", "elsewhere", "elsewhere"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait.until("another window to take the focus",
                   lambda: focused_window() not in (None, had) and other.poll() is None, 10)
        then()
        time.sleep(0.2)
    finally:
        other.terminate()
        other.wait(5)
    wait.until("the focus to come back", lambda: focused_window() == had, 10)


def screenshot(path):
    rc, _, err = _run("import", "-window", "root", path)
    if rc != 0:
        raise AssertionError("import failed: %s" % err.strip())
