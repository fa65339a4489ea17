"""Many identifications by keyboard, as fast as the program takes them:

    manylines.py [--count N] [--warmup N] -- COMMAND...

Starts COMMAND on the current display (with a window manager running),
moves the focus to the button with Tab, then N times: Space, and Return in
each of the two boxes that follow (Yes, Yes: "3. Ацетатное волокно"). Each
key is sent with XTest only once the window manager has made the box (or,
at the end, the main window) the active window, so every key lands where a
person's would. Prints one line per measured run:

    lines=N ms_per_id=MEDIAN rss_kb=RSS

at 0 lines, at 100 and at every tenth of N lines: the median time of the
last 100 identifications before that point (so at 100 lines, that of the
first ones) and the process's resident set size.
--warmup runs that many identifications in a first start of the program
that is not counted (the first client of a new display loads the GL stack
once), then closes it with Alt+F4."""

import argparse
import ctypes
import os
import select
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import proc  # noqa: E402

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
    ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p),
                           ctypes.POINTER(ctypes.c_uint)]
x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
x11.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int)]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

XA_CARDINAL = 6
XA_WINDOW = 33
XA_WM_TRANSIENT_FOR = 68
PROPERTY_CHANGE_MASK = 1 << 22


# Windows go away while they are looked at (a box closing, a stale active
# window): a property of a window that is gone reads as none.
_ignore_errors = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)


class Desk:
    def __init__(self):
        x11.XSetErrorHandler(_ignore_errors)
        self.dpy = x11.XOpenDisplay(None)
        if not self.dpy:
            sys.exit("manylines: cannot open the display")
        self.root = x11.XDefaultRootWindow(self.dpy)
        self.active_atom = x11.XInternAtom(self.dpy, b"_NET_ACTIVE_WINDOW", 0)
        self.pid_atom = x11.XInternAtom(self.dpy, b"_NET_WM_PID", 0)
        self.clients_atom = x11.XInternAtom(self.dpy, b"_NET_CLIENT_LIST", 0)
        x11.XSelectInput(self.dpy, self.root, PROPERTY_CHANGE_MASK)
        self.fd = x11.XConnectionNumber(self.dpy)
        self.event = ctypes.create_string_buffer(256)
        self.attributes = ctypes.create_string_buffer(256)

    def _values(self, wid, atom, kind, length):
        """The first `length` items of a 32-bit property, [] if it has none."""
        t, f, n, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        if not wid:
            return []
        x11.XGetWindowProperty(self.dpy, wid, atom, 0, length, 0, kind,
                               ctypes.byref(t), ctypes.byref(f), ctypes.byref(n), ctypes.byref(after),
                               ctypes.byref(data))
        found = list(ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[:n.value]) if data else []
        if data:
            x11.XFree(data)
        return found

    def _property(self, wid, atom, kind):
        return (self._values(wid, atom, kind, 1) or [0])[0]

    def pid(self, wid):
        """The _NET_WM_PID of a window, or 0."""
        return self._property(wid, self.pid_atom, XA_CARDINAL)

    def owner(self, wid):
        """The window a window is transient for (a box's main window), or 0."""
        return self._property(wid, XA_WM_TRANSIENT_FOR, XA_WINDOW)

    def active(self):
        return self._property(self.root, self.active_atom, XA_WINDOW)

    def wait_active(self, want, what, timeout=20.0, must=True):
        """Waits for the active window to satisfy want(window id); returns
        it, or 0 at the timeout when must is False."""
        end = time.monotonic() + timeout
        while True:
            while x11.XPending(self.dpy):
                x11.XNextEvent(self.dpy, self.event)
            wid = self.active()
            if want(wid):
                return wid
            left = end - time.monotonic()
            if left <= 0 and not must:
                return 0
            if left <= 0:
                focus = self.focus()
                tree = subprocess.run(["xwininfo", "-id", str(focus), "-children"], capture_output=True,
                                      text=True).stdout
                if os.environ.get("BENCH_SHOT"):
                    subprocess.run(["import", "-window", "root", os.environ["BENCH_SHOT"]], check=False)
                clients = ["%#x (transient for %#x%s)" % (w, self.owner(w), "" if self.exists(w) else ", gone")
                           for w in self.clients()]
                raise SystemExit("manylines: timed out waiting for %s (active window %#x, focus %#x; clients %s)\n%s%s"
                                 % (what, wid, focus, ", ".join(clients), self.about(focus), tree))
            select.select([self.fd], [], [], min(left, 0.05))

    @staticmethod
    def about(wid):
        """What xprop says of a window that matters when a wait fails: its
        name, class, process and owner."""
        return subprocess.run(["xprop", "-id", str(wid), "WM_NAME", "WM_CLASS", "_NET_WM_PID", "WM_TRANSIENT_FOR"],
                              capture_output=True, text=True).stdout

    def focus(self):
        """The window that has the X input focus."""
        wid, revert = ctypes.c_ulong(), ctypes.c_int()
        x11.XGetInputFocus(self.dpy, ctypes.byref(wid), ctypes.byref(revert))
        return wid.value

    def clients(self):
        """The windows the window manager manages (_NET_CLIENT_LIST)."""
        return self._values(self.root, self.clients_atom, XA_WINDOW, 1024)

    def box_of(self, main, last):
        """A window transient for main other than last, or 0."""
        for w in self.clients():
            if w not in (main, last) and self.owner(w) == main and self.exists(w):
                return w
        return 0

    def wait(self, read, what, timeout=20.0, must=True):
        """Waits for read() to give something true, looking again at each
        property change on the root window; returns it, or 0 at the timeout
        when must is False."""
        got = []

        def look(_):
            got[:] = [read()]
            return got[0]
        self.wait_active(look, what, timeout, must)
        return got[0]

    def exists(self, wid):
        return bool(x11.XGetWindowAttributes(self.dpy, wid, self.attributes))

    def activate(self, wid):
        """Asks the window manager to make wid the active window, as a pager
        does."""
        subprocess.run(["xdotool", "windowactivate", str(wid)], stderr=subprocess.DEVNULL, check=False)

    def focused_in(self, wid):
        """Whether the X input focus is on wid or inside it."""
        w = self.focus()
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, n = ctypes.c_void_p(), ctypes.c_uint()
        while w and w != self.root:
            if w == wid:
                return True
            if not x11.XQueryTree(self.dpy, w, ctypes.byref(root), ctypes.byref(parent),
                                  ctypes.byref(children), ctypes.byref(n)):
                return False
            if children:
                x11.XFree(children)
            w = parent.value
        return False

    def key(self, name):
        code = x11.XKeysymToKeycode(self.dpy, x11.XStringToKeysym(name.encode()))
        xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        x11.XFlush(self.dpy)

    def chord(self, modifier, name):
        mod = x11.XKeysymToKeycode(self.dpy, x11.XStringToKeysym(modifier.encode()))
        xtst.XTestFakeKeyEvent(self.dpy, mod, 1, 0)
        self.key(name)
        xtst.XTestFakeKeyEvent(self.dpy, mod, 0, 0)
        x11.XFlush(self.dpy)


def focus_on(desk, wid, what, i, refocused):
    """Waits for wid to be the active window with the keyboard focus in it.
    Under Wine, openbox now and then leaves the focus on its own fallback
    window when a box opens or closes (and the active window as it was);
    asking again for the window, as a pager does, hands it the focus."""
    for attempt in range(5):
        if desk.wait_active(lambda w: w == wid and desk.focused_in(wid), what, 2.0, False):
            return
        refocused.append(i)
        desk.activate(wid)
    focus = desk.focus()
    raise SystemExit("manylines: no keyboard focus for %s %#x (identification %d; active %#x, focus %#x, clients %s)\n%s"
                     % (what, wid, i, desk.active(), focus, ["%#x" % w for w in desk.clients()], desk.about(focus)))


def answer(desk, box, i, lost, refocused):
    """Return in the box once it has the keyboard focus, again if it stays."""
    closed = lambda w: not desk.exists(box) or box not in desk.clients()  # noqa: E731
    for attempt in range(5):
        if attempt and closed(desk.active()):
            return  # the last Return was only slow
        focus_on(desk, box, "the box's focus", i, refocused)
        desk.key("Return")
        if desk.wait_active(closed, "the box to close", 2.0, False):
            return
        lost.append(i)
    raise SystemExit("manylines: the box %#x takes no Return (identification %d)" % (box, i))


def session(desk, command, count, report):
    program = subprocess.Popen(command)
    # By process: a new client may get the window id the last one had.
    main = desk.wait_active(lambda w: w and desk.pid(w) == program.pid, "the main window", 60)
    time.sleep(1.0)  # the first paint and the accessibility bridge settle
    desk.key("Tab")  # from the list to the button
    time.sleep(0.3)
    times, lost, refocused = [], [], []
    if report:
        print("lines=0 ms_per_id=- rss_kb=%d" % proc.rss_kb(program.pid), flush=True)
    for i in range(1, count + 1):
        t = time.perf_counter()
        focus_on(desk, main, "the main window", i, refocused)
        desk.key("space")
        box = 0
        for q in range(2):
            # The box by its owner: the window manager does not always make
            # a new box the active window.
            find = lambda last=box: desk.box_of(main, last)  # noqa: E731
            box = desk.wait(find, "a question box", 5.0, False)
            if not box and q == 1 and lost and lost[-1] == i:
                # The Space sent again went to a box that was only slow to
                # come, and answered it.
                break
            if not box and q == 0:
                # The main window may take a key only a moment after it is
                # active again (Wine re-enables it after the box), and the
                # first Tab only once it is ready.
                lost.append(i)
                if i == 1:
                    desk.key("Tab")
                desk.key("space")
            box = box or desk.wait(find, "a question box")
            answer(desk, box, i, lost, refocused)
        times.append(time.perf_counter() - t)
        if report and (i == 100 or i % max(1, count // 10) == 0):
            print("lines=%d ms_per_id=%.2f rss_kb=%d"
                  % (i, 1000 * statistics.median(times[-100:]), proc.rss_kb(program.pid)), flush=True)
    # Like every other key, Alt+F4 goes to the main window only once it has
    # the keyboard focus again after the last box.
    focus_on(desk, main, "the main window", count, refocused)
    if report and lost:
        print("keys sent again after a lost one: %d, at identifications %s" % (len(lost), lost[:20]))
    if report and refocused:
        print("boxes activated again for the keyboard focus: %d, at identifications %s"
              % (len(refocused), refocused[:20]))
    for attempt in range(3):
        desk.chord("Alt_L", "F4")
        try:
            code = program.wait(10)
            break
        except subprocess.TimeoutExpired:
            print("manylines: the program still runs 10 s after Alt+F4 (active %#x, focus %#x)"
                  % (desk.active(), desk.focus()), file=sys.stderr)
    else:
        program.kill()
        raise SystemExit("manylines: the program did not end after Alt+F4")
    if code != 0:
        raise SystemExit("manylines: the program ended with code %d" % code)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--count", type=int, default=10000)
    ap.add_argument("--warmup", type=int, default=20)
    ap.add_argument("command", nargs="+")
    opts = ap.parse_args()
    desk = Desk()
    if opts.warmup:
        session(desk, opts.command, opts.warmup, False)
        time.sleep(1)
    session(desk, opts.command, opts.count, True)


if __name__ == "__main__":
    main()
