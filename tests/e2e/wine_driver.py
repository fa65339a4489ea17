"""Driver for the Windows program under Wine.

The program runs with wine on the private desktop, in one Wine prefix made
for the whole run (Wine's first start in a new prefix takes several seconds).
A person's input goes through X with xdotool; Wine's windows are ordinary X
windows managed by openbox, and in Wine's default (managed, no virtual
desktop) mode Win32 screen coordinates are the X root's. The state is read
from outside by driver.exe (tests/win32/driver), a Win32 program of ours that
runs beside the program in the same prefix; one long-lived `driver serve`
answers every look, so a look costs milliseconds, not a Wine start.

driver.exe is found through FIBRE_WINE_DRIVER, or next to the program in the
build tree (tests/win32/driver/driver.exe)."""

import atexit
import json
import os
import re
import shutil
import subprocess
import tempfile
import time

import wait
import wine_env
import x11
from driver import (DESKTOP_WINDOW, X_KEYBOARD, BoxGeometry, BoxState, ButtonState, Driver, ListState, ProcessNotOurs,
                    Rect, Screen, WindowState)

# Window styles read from GetWindowLongW.
WS_VSCROLL = 0x00200000
WS_HSCROLL = 0x00100000
WS_THICKFRAME = 0x00040000
WS_MINIMIZEBOX = 0x00020000
WS_MAXIMIZEBOX = 0x00010000
WS_SYSMENU = 0x00080000
WS_TABSTOP = 0x00010000  # the same bit as WS_MAXIMIZEBOX: one for controls, one for frames
BS_TYPEMASK = 0x0F
BS_DEFPUSHBUTTON = 0x01
SS_TYPEMASK = 0x1F
SS_ICON = 0x03
LBS_SORT = 0x0002
LBS_MULTIPLESEL = 0x0008
LBS_EXTENDEDSEL = 0x0800
LBS_NOINTEGRALHEIGHT = 0x0100
WS_EX_CLIENTEDGE = 0x00000200
IDOK, IDCANCEL = 1, 2


def _with_rects(d):
    """driver.exe's {x, y, w, h} objects as the contract's Rect."""
    return Rect(d["x"], d["y"], d["w"], d["h"]) if d.keys() == {"x", "y", "w", "h"} else d


def caption(text):
    """A caption as the user sees it, and its access key: "&Yes" -> Yes, y."""
    shown, key, i = "", None, 0
    while i < len(text):
        c = text[i]
        if c == "&" and i + 1 < len(text):
            i += 1
            if text[i] != "&" and key is None:
                key = text[i].lower()
            shown += text[i]
        else:
            shown += c  # a trailing '&' marks nothing and shows, as in the program
        i += 1
    return shown, key


def _box_text_controls(b):
    """The controls a box shows its texts in: its static controls that are
    not its icon."""
    return [c for c in b["children"] if c["class"].lower() == "static"
            and (c["style"] & SS_TYPEMASK) != SS_ICON and c["text"]]


def _box_texts(b):
    return [c["text"] for c in _box_text_controls(b)]


def _wait(what, read, timeout):
    # driver.exe answers in milliseconds: look often.
    return wait.until(what, read, timeout, interval=0.03)


class _Wine:
    """The run's Wine: one prefix and one driver.exe serving looks, made on
    first use and removed when the run ends."""

    def __init__(self, desktop, driver_exe, dpi):
        self.desktop = desktop
        self.dpi = dpi
        self.driver_exe = driver_exe
        self.root = tempfile.mkdtemp(prefix="fibre-wine-")
        self.prefix = os.path.join(self.root, "prefix")
        self.home = os.path.join(self.root, "home")
        os.makedirs(self.home)
        self.env = wine_env.environment(self.prefix, desktop.program_env(self.home))
        r = subprocess.run(["wineboot", "--init"], env=self.env, cwd=self.root,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120)
        if r.returncode != 0:
            raise AssertionError("wine: wineboot failed: %s" % r.stderr.decode(errors="replace"))
        if dpi != 96:
            # The desktop's resolution, as the display settings store it;
            # every process started from now on takes it.
            r = subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels",
                                "/t", "REG_DWORD", "/d", str(dpi), "/f"], env=self.env, cwd=self.root,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60)
            if r.returncode != 0:
                raise AssertionError("wine: cannot set LogPixels: %s" % r.stderr.decode(errors="replace"))
        # driver.exe stays connected for the whole run, and so keeps the
        # server up between the cases' programs (it would otherwise exit
        # a few seconds after each). If the run is killed, its stdin closes,
        # it ends, and the server follows.
        self.serve = subprocess.Popen(["wine", driver_exe, "serve"], env=self.env, cwd=self.root,
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                      stderr=subprocess.DEVNULL)
        ready = self.serve.stdout.readline()
        if b"ready" not in ready:
            raise AssertionError("wine: driver.exe did not start (%r)" % ready)

    def ask(self, command):
        self.serve.stdin.write(command.encode() + b"\n")
        self.serve.stdin.flush()
        answer = self.serve.stdout.readline()
        if not answer:
            raise AssertionError("wine: driver.exe ended")
        return json.loads(answer.decode("utf-8"), object_hook=_with_rects)

    def state(self):
        return self.ask("state")

    # The prefix as installers and their tests see it.

    def run(self, argv, timeout=120):
        """Runs a Windows program (or wine's own, e.g. msiexec) in the
        prefix to its end; returns its exit code."""
        r = subprocess.run(["wine"] + list(argv), env=self.env, cwd=self.root, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=timeout)
        return r.returncode

    def start(self, argv):
        """Starts a Windows program in the prefix and returns at once: its
        Popen, whose kill() ends the program, which Wine runs in that very
        process."""
        return subprocess.Popen(["wine"] + list(argv), env=self.env, cwd=self.root, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)

    def folders(self, *names):
        """Windows' environment variables for folders, e.g. LOCALAPPDATA,
        as the prefix sets them: {name: r"C:\\..."}."""
        out = subprocess.run(["wine", "cmd", "/c", "echo " + "^|".join("%%%s%%" % n for n in names)],
                             env=self.env, cwd=self.root, capture_output=True, timeout=60).stdout
        values = out.decode("utf-8", errors="replace").strip().split("|")
        if len(values) != len(names) or any("%" in v for v in values):
            raise AssertionError("wine: no folders %r in %r" % (names, values))
        return dict(zip(names, values))

    def unix_path(self, windows_path):
        """Where a Windows path is on this machine: drive letters are links
        in the prefix's dosdevices folder."""
        drive, _, rest = windows_path.partition("\\")
        return os.path.join(self.prefix, "dosdevices", drive.lower(), *[p for p in rest.split("\\") if p])

    def windows_path(self, unix_path):
        """The name a Windows program knows a file of this machine by: drive
        Z: is the root."""
        return "Z:" + os.path.abspath(unix_path).replace("/", "\\")

    def registry(self, key):
        """The values under a registry key and its subkeys, read with reg.exe
        as an administrator would: {subkey: {name: value}} (numbers for
        REG_DWORD), or None when the key does not exist."""
        r = subprocess.run(["wine", "reg", "query", key, "/s"], env=self.env, cwd=self.root,
                           capture_output=True, timeout=60)
        if r.returncode != 0:
            return None
        found, current = {}, None
        for line in r.stdout.decode("utf-8", errors="replace").splitlines():
            line = line.rstrip("\r")
            m = re.match(r"^    (.*?)    (REG_\w+)    ?(.*)$", line)
            if m and current is not None:
                name, kind, value = m.groups()
                found[current][name] = int(value, 16) if kind == "REG_DWORD" else value
            elif line.startswith("HKEY_"):
                current = line
                found[current] = {}
        return found

    def program_env(self, env):
        return wine_env.environment(self.prefix, env)

    def close(self):
        try:
            if self.serve.poll() is None:
                self.serve.stdin.write(b"quit\n")
                self.serve.stdin.flush()
                self.serve.wait(5)
        except Exception:
            self.serve.kill()
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=self.env, stderr=subprocess.DEVNULL, timeout=30)
        shutil.rmtree(self.root, ignore_errors=True)


class _Watched(ProcessNotOurs):
    """A program the shell started: not a child of ours, so driver.exe holds
    its process and reads its exit code. What the tests use of a Popen."""

    def __init__(self, wine, pid):
        self.wine = wine
        self.pid = pid
        self.returncode = None
        if not wine.ask("watch %d" % pid).get("watching"):
            raise AssertionError("wine: driver.exe cannot open process %d" % pid)

    def poll(self):
        if self.returncode is None:
            r = self.wine.ask("exit")
            if "error" in r:
                raise AssertionError("wine: " + r["error"])
            if not r["running"]:
                self.returncode = r["code"]
        return self.returncode

    def kill(self):
        self.wine.ask("kill")


_wine = None


def wine_for(desktop, program, dpi=96):
    """The run's Wine, at the resolution its first program asked for."""
    global _wine
    if _wine is not None and _wine.dpi != dpi:
        raise AssertionError("wine: one run has one resolution (%d, not %d)" % (_wine.dpi, dpi))
    if _wine is None:
        exe = os.environ.get("FIBRE_WINE_DRIVER") or os.path.join(
            os.path.dirname(program), "tests", "win32", "driver", "driver.exe")
        if not os.path.exists(exe):
            raise AssertionError("wine: no driver.exe at %s (set FIBRE_WINE_DRIVER)" % exe)
        _wine = _Wine(desktop, exe, dpi)
        atexit.register(_wine.close)
    return _wine


# A desktop program run by Wine, whose windows driver.exe reads.
CAPABILITIES = DESKTOP_WINDOW | X_KEYBOARD | {"bare-access-keys"}


class WineDriver(Driver):
    CAPABILITIES = CAPABILITIES

    def __init__(self, program, desktop):
        self.program = program
        self.desktop = desktop
        self.wine = None
        self.proc = None

    # Processes.

    def start(self, args=(), env=None, cwd=None, screen=Screen()):
        if screen.scale != 1:
            raise AssertionError("wine: Windows has no integer scale of its own (asked for %d)" % screen.scale)
        self.wine = wine_for(self.desktop, self.program, screen.dpi)
        st = self.wine.state()
        if st["main"]:
            raise AssertionError("wine: a Form1 window from an earlier program is still there")
        env = self.wine.program_env(env or self.desktop.program_env())
        self.proc = None
        if self.program.lower().endswith(".lnk"):
            # Opened as Explorer opens it, through ShellExecuteEx (start.exe
            # does no more); the shell starts the program on its own, so
            # the process is found by its window.
            if args:
                raise AssertionError("wine: a shortcut takes no arguments here")
            # No pipes: the program inherits them and would hold them open.
            r = subprocess.run(["wine", "start", "/unix", self.program], env=env, cwd=cwd,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
            if r.returncode != 0:
                raise AssertionError("wine: start could not open %s (exit %d)" % (self.program, r.returncode))
        else:
            self.proc = subprocess.Popen(["wine", self.program] + list(args), env=env, cwd=cwd,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def ready():
            if self.proc is not None and self.proc.poll() is not None:
                raise AssertionError("wine: the program ended at start with code %d" % self.proc.returncode)
            s = self.wine.state()
            m = s["main"]
            if m and self.proc is None:
                self.proc = _Watched(self.wine, s["pid"])
            # Shown, active (openbox has given it the X focus) and with the
            # focus inside it: from here on, keys reach it.
            if m and m["visible"] and s.get("focus") and s["focus"]["active"] == m["hwnd"] \
                    and s["focus"]["hwnd"]:
                return s
            return None

        _wait("the main window to show and take the focus", ready, 30)
        self._settle()

    def stop(self):
        if self.proc is None:
            return
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(10)
        # The server drops the windows of a killed process a moment later.
        _wait("the program's windows to go", lambda: not self.wine.state()["main"], 10)

    @property
    def prefix(self):
        """The Wine prefix the program runs in."""
        return self.wine.prefix

    # Looks.

    def state(self):
        """Everything driver.exe reads of the program's windows."""
        s = self.wine.state()
        if not s["main"]:
            raise AssertionError("wine: no Form1 window (program %s)" %
                                 ("running" if self.running() else "ended"))
        if s["mains"] != 1:
            raise AssertionError("wine: %d windows titled Form1" % s["mains"])
        return s

    def _open_boxes(self):
        """The question boxes open now, as driver.exe reads them (the
        program may have ended)."""
        return self.wine.state()["boxes"]

    def _child(self, s, cls):
        found = [c for c in s["main"]["children"] if c["class"].lower() == cls]
        if len(found) != 1:
            raise AssertionError("wine: %d %s controls in the main window" % (len(found), cls))
        return found[0]

    def main_window(self):
        m = self.state()["main"]
        return WindowState(
            title=m["title"], outer=m["outer"], client=m["client"],
            resizable=bool(m["style"] & WS_THICKFRAME),
            has_minimize=bool(m["style"] & WS_MINIMIZEBOX),
            has_maximize=bool(m["style"] & WS_MAXIMIZEBOX),
            enabled=m["enabled"],
            scrollbars=bool(m["style"] & (WS_VSCROLL | WS_HSCROLL)))

    def list_raw(self):
        """The list as driver.exe reads it: styles, line height, scrolling."""
        return self._child(self.state(), "listbox")

    def list_box(self):
        lb = self.list_raw()
        return ListState(rect=lb["rect"], lines=lb["lines"],
                         selected=None if lb["cursel"] < 0 else lb["cursel"],
                         vscroll=lb["vscroll"], hscroll=lb["hscroll"], top=lb["topindex"])

    def button_raw(self):
        return self._child(self.state(), "button")

    def button(self):
        b = self.button_raw()
        return ButtonState(rect=b["rect"], caption=b["text"])

    def focused(self):
        s = self.state()
        f = s.get("focus") or {}
        h = f.get("hwnd")
        if not h:
            return "other"
        for c in s["main"]["children"]:
            if c["hwnd"] == h:
                return {"listbox": "list", "button": "button"}.get(c["class"].lower(), "other")
        for b in s["boxes"]:
            for c in b["children"]:
                if c["hwnd"] == h and c["class"].lower() == "button":
                    return "box:" + caption(c["text"])[0]
        return "other"

    def window_count(self):
        return self.state()["windows"]

    def box_raw(self, timeout=5.0):
        """The open box as driver.exe reports it, once it is up: shown, with
        its buttons, active and holding the focus (so keys reach it)."""
        def up():
            s = self.state()
            b = self._only_box(s["boxes"])
            if b is None:
                return None
            f = s.get("focus") or {}
            if f.get("active") == b["hwnd"] and f.get("top") == b["hwnd"]:
                b["main"] = s["main"]
                return b
            return None
        return _wait("a question box", up, timeout)

    def box(self, timeout=5.0):
        b = self.box_raw(timeout)
        buttons = sorted((c for c in b["children"] if c["class"].lower() == "button"),
                         key=lambda c: (c["rect"].y, c["rect"].x))
        statics = [c for c in b["children"] if c["class"].lower() == "static"]
        texts = _box_texts(b)
        icons = [c for c in statics if (c["style"] & SS_TYPEMASK) == SS_ICON and c.get("icon")]
        captions = [caption(c["text"]) for c in buttons]
        default = None
        for c, (shown, _) in zip(buttons, captions):
            if b["defid"] is not None and c["id"] == b["defid"]:
                default = shown
        main = b["main"]
        return BoxState(
            title=b["title"], text="\n".join(texts),
            buttons=[shown for shown, _ in captions],
            access_keys=[k for _, k in captions],
            default=default, has_icon=bool(icons),
            modal_to_main=b["owner"] == main["hwnd"] and not main["enabled"])

    def _box_text(self, box):
        return "\n".join(_box_texts(box))

    def box_geometry(self):
        b = self.box_raw()
        return BoxGeometry(
            client=b["client"],
            texts=[c["screen"] for c in _box_text_controls(b)],
            buttons=[c["screen"] for c in b["children"] if c["class"].lower() == "button"])

    def no_box(self, timeout=1.0):
        # A box may take a moment to close after its answer, and a wrong one
        # a moment to open after a key: no box now, and none for a while.
        end = time.monotonic() + timeout
        if not wait.poll(lambda: not self._open_boxes(), timeout):
            return False
        return wait.stays(lambda: not self._open_boxes(), end - time.monotonic())

    def wait_box_closed(self, box, what):
        """Waits for the box `box` (from box_raw) to close."""
        _wait(what, lambda: self._box_gone(box), 5)

    def move_to_monitor(self, dpi, old):
        """What Windows does when the window, shown at `old` dots per inch,
        is dragged onto a monitor of another resolution: WM_DPICHANGED with
        the suggested rectangle. Returns that rectangle and the message
        font's line height there."""
        got = self.wine.ask("dpi %d %d" % (dpi, old))
        if "error" in got:
            raise AssertionError("wine: %s" % got["error"])
        self._settle()
        return got["suggested"], got["message_font_height"]

    def modules(self):
        """The files of the DLLs loaded in the program's process, as the
        system's loader names them."""
        got = self.wine.ask("modules")
        if "error" in got:
            raise AssertionError("wine: %s" % got["error"])
        return got["modules"]

    def set_message_font(self, pixels):
        """Makes the system's message font `pixels` high at 96 dots per inch,
        kept in the prefix for the programs that start later and announced
        to the running ones, as a user's choice of text size is; returns
        the height it had."""
        got = self.wine.ask("font %d" % pixels)
        if "error" in got:
            raise AssertionError("wine: %s" % got["error"])
        self._settle()
        return got["before"]

    # Input, through X.

    def _settle(self):
        """Gives Wine time to take the X events into the program's queue and
        the program time to handle them."""
        time.sleep(0.15)
        self.wine.state()

    def click_at(self, x, y, double=False):
        super().click_at(x, y, double)
        self._settle()

    def drag(self, x0, y0, x1, y1):
        super().drag(x0, y0, x1, y1)
        self._settle()

    @staticmethod
    def _centre(r):
        return r.x + r.w // 2, r.y + r.h // 2

    def click_button(self):
        self.click_at(*self._centre(self.button_raw()["screen"]))

    def click_list_line(self, index, double=False):
        lb = self.list_raw()
        if not 0 <= index < lb["count"]:
            raise AssertionError("wine: no line %d to click (%d lines)" % (index, lb["count"]))
        row = index - lb["topindex"]
        c = lb["client"]
        y = c.y + row * lb["itemheight"] + lb["itemheight"] // 2
        if not c.y <= y < c.y + c.h:
            raise AssertionError("wine: line %d is not in view" % index)
        self.click_at(c.x + min(40, c.w // 2), y, double)

    def click_in(self, where, fx, fy, double=False):
        s = self.state()
        if where == "main":
            r = s["main"]["client"]
        elif s["boxes"]:
            r = s["boxes"][0]["client"]
        else:
            raise AssertionError("wine: no box to click in")
        point = (int(r.x + r.w * fx), int(r.y + r.h * fy))
        if where == "main" and s["boxes"]:
            # The box is centred over the main window: a point under its
            # frame would be a click on openbox's title bar, not the program.
            point = self._frame_of(s["boxes"][0]).beside(*point, r)
        self.click_at(*point, double)

    def key(self, keysym):
        x11.key(keysym)
        self._settle()

    def hold_key(self, keysym, seconds, release=None):
        x11.hold_key(keysym, seconds, release)
        self._settle()

    def release_key_elsewhere(self, keysym, leads_to=None):
        x11.key_down(keysym)
        self._settle()
        self._wait_focus_after(keysym, leads_to)
        x11.release_key_in_another_window(keysym)
        self._settle()

    def _frame_of(self, window):
        """The frame openbox draws around a top-level window: in Wine's
        managed mode, the X window Wine made for it is its client area."""
        return x11.window_at(window["title"], window["client"]).frame()

    def main_frame(self):
        return self._frame_of(self.state()["main"])

    def box_frame(self):
        return self._frame_of(self.box_raw())

    def _box_to_answer(self):
        return self.box_raw()

    def _box_button_point(self, box, want):
        for c in box["children"]:
            if c["class"].lower() == "button" and caption(c["text"])[0] == want:
                return self._centre(c["screen"])
        return None

    def _box_close_point(self, box):
        return self._frame_of(box).title_button("close")

    def _box_gone(self, box):
        return all(b["hwnd"] != box["hwnd"] for b in self._open_boxes())

    def close_main(self):
        self.click_at(*self.main_frame().title_button("close"))

    def _has_client_size(self, client_w, client_h):
        c = self.state()["main"]["client"]
        return (c.w, c.h) == (client_w, client_h)

    def resize_main(self, client_w, client_h):
        super().resize_main(client_w, client_h)
        self._settle()


def make(program, desktop):
    return WineDriver(program, desktop)
