"""Driver for the GTK program: it reads the program's windows and controls
through the accessibility tree (AT-SPI) and the X server (frame geometry,
window manager hints), and acts only through real X input (xdotool).

Nothing here asks AT-SPI to act: a press through AT-SPI on a button whose
handler opens a modal box blocks the bus call until the box closes."""

import ctypes
import json
import os
import re
import signal
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

import orca  # noqa: E402
import proc  # noqa: E402
import wait  # noqa: E402
import x11  # noqa: E402
from driver import (  # noqa: E402
    DESKTOP_WINDOW, X_KEYBOARD, BoxGeometry, BoxState, ButtonState, Driver, ListState, ProcessNotOurs, Rect, Screen,
    WindowState)

R = Atspi.Role
TOPLEVEL_ROLES = {R.FRAME, R.DIALOG, R.WINDOW, R.ALERT, R.FILE_CHOOSER}
# The list is found as assistive technology meets it: a list (of list
# items), never a table, whatever it is named.
LIST_ROLES = {R.LIST, R.LIST_BOX}
ICON_ROLES = {R.ICON, R.IMAGE}

_atspi_ready = False


def _init_atspi():
    global _atspi_ready
    if not _atspi_ready:
        Atspi.init()
        # A program stuck in a handler must fail a test, not hang it.
        Atspi.set_timeout(4000, 10000)
        _atspi_ready = True


def _has(acc, state):
    return acc.get_state_set().contains(state)


def _rect(acc, coords):
    e = acc.get_extents(coords)
    return Rect(e.x, e.y, e.width, e.height)


class _Gone(Exception):
    """An accessible went away between counting its parent's children and
    reading one of them (a box closing under the look)."""


def _children(acc):
    found = [acc.get_child_at_index(i) for i in range(acc.get_child_count())]
    if None in found:
        raise _Gone("a child of %r went away while it was read" % acc.get_role_name())
    return found


def _walk(acc, into_lists=False):
    """acc and its descendants, not descending into lists (their rows can
    be many)."""
    yield acc
    if not into_lists and acc.get_role() in LIST_ROLES:
        return
    for c in _children(acc):
        yield from _walk(c, into_lists)


def _poll(what, read, timeout):
    """Waits for read() to give something; AT-SPI errors and children gone
    (an object going away under us) count as not yet."""
    return wait.until(what, read, timeout, retry_on=(GLib.Error, _Gone))


def _inside(px, py, r):
    return r.x <= px < r.x + r.w and r.y <= py < r.y + r.h


def _measure(env, texts):
    env = dict(env, NO_AT_BRIDGE="1")
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gtk_measure.py")
    argv = [sys.executable, script] + [part for pair in texts for part in pair]
    r = subprocess.run(argv, env=env, capture_output=True, text=True, timeout=20)
    if r.returncode != 0:
        raise AssertionError("measuring texts failed: " + r.stderr[-2000:])
    out = json.loads(r.stdout)
    return out["font"], out["widths"]


def set_interface_font(desktop, name, env=None):
    """Makes the desktop's interface font `name` ("DejaVu Sans 11"), as
    choosing a text size in the desktop's settings does; returns once a GTK
    program on the desktop (in env, when given) sees it."""
    desktop.set_interface_font(name)
    env = env if env is not None else desktop.program_env()
    wait.until_equal("the desktop's interface font", lambda: _measure(env, [])[0], name, timeout=10.0)


class _Adopted(ProcessNotOurs):
    """A process this one did not start but inherited as a subreaper, with
    the part of Popen that the driver uses."""

    def __init__(self, pid):
        self.pid = pid
        self.returncode = None

    def poll(self):
        if self.returncode is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.returncode = os.waitstatus_to_exitcode(status)
        return self.returncode

    def terminate(self):
        if self.poll() is None:
            os.kill(self.pid, signal.SIGTERM)

    def kill(self):
        if self.poll() is None:
            os.kill(self.pid, signal.SIGKILL)


def _adopt_orphans():
    # A launcher starts the program and exits at once; the program, left
    # without a parent, then comes to this process instead of to init.
    PR_SET_CHILD_SUBREAPER = 36
    if ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def _children_running(exe):
    """This process's children whose executable is `exe`."""
    found = []
    for pid in proc.pids():
        try:
            if proc.parent(pid) == os.getpid() and proc.exe(pid) == exe:
                found.append(pid)
        except OSError:
            pass  # gone meanwhile
    return found


# A desktop program of this machine, which speaks to its screen reader.
CAPABILITIES = DESKTOP_WINDOW | X_KEYBOARD | {"accessible-names"}


class GtkDriver(orca.Listener, Driver):
    CAPABILITIES = CAPABILITIES

    def __init__(self, program, desktop, launch=None):
        _init_atspi()
        self.program = program
        self.desktop = desktop
        self.launch = launch  # a desktop entry's id: start through it
        self.proc = None
        self.app = None
        self.main = None   # the main window's accessible
        self.main_x = None  # and its X window
        self.log = None
        self.screen = Screen()

    def _rect(self, acc, coords):
        """An accessible's extents in pixels of the screen: GTK gives them in
        its own, which GDK_SCALE makes that many screen pixels each."""
        r = _rect(acc, coords)
        k = self.screen.scale
        return Rect(r.x * k, r.y * k, r.w * k, r.h * k)

    # Start and end.

    def start(self, args=(), env=None, cwd=None, screen=Screen()):
        env = dict(env if env is not None else self.desktop.program_env())
        # GTK takes the font resolution from Xft.dpi and multiplies it by
        # GDK_DPI_SCALE; with no Xft.dpi on this desktop it starts from 96.
        self.screen = screen
        if screen.dpi != 96:
            env["GDK_DPI_SCALE"] = repr(screen.dpi / 96)
        if screen.scale != 1:
            env["GDK_SCALE"] = str(screen.scale)
        self.log = os.path.join(self.desktop.new_dir("log"), "program.log")
        with open(self.log, "wb") as log:
            if self.launch:
                self.proc = self._start_through_entry(args, env, cwd, log)
            else:
                self.proc = subprocess.Popen([self.program] + list(args), env=env,
                                             cwd=cwd, stdout=log, stderr=log,
                                             stdin=subprocess.DEVNULL)
        self.app = _poll("the program to register with AT-SPI", self._find_app, 15)
        self.main = _poll("the program's first window to show",
                          lambda: self._main_accessible(), 10)
        self.main_x = _poll("the program's X window", self._find_main_x, 10)
        # Ready when the window manager has placed it and given it the focus.
        _poll("the main window to become active",
              lambda: True if self._active(self.main) else None, 10)

    def _start_through_entry(self, args, env, cwd, log):
        """As a desktop's launcher: gtk-launch finds the entry in
        XDG_DATA_DIRS, runs its Exec line and exits."""
        _adopt_orphans()
        exe = os.path.realpath(self.program)
        if _children_running(exe):
            raise AssertionError("%s already runs before gtk-launch" % exe)
        r = subprocess.run(["gtk-launch", self.launch] + list(args), env=env, cwd=cwd,
                           stdout=log, stderr=log, stdin=subprocess.DEVNULL, timeout=20)
        if r.returncode != 0:
            with open(log.name, errors="replace") as f:
                raise AssertionError("gtk-launch %s failed (code %d): %s"
                                     % (self.launch, r.returncode, f.read()[-2000:]))
        pids = _poll("%s started by gtk-launch" % exe,
                     lambda: _children_running(exe) or None, 10)
        if len(pids) != 1:
            raise AssertionError("gtk-launch started %d programs" % len(pids))
        return _Adopted(pids[0])

    def launched_from(self):
        """The desktop entry that started the program, as GLib's launcher
        tells it in the program's environment; None if none did."""
        return proc.environ(self.proc.pid).get("GIO_LAUNCHED_DESKTOP_FILE")

    def window_class(self):
        """The main window's WM_CLASS: (instance, class)."""
        return tuple(re.findall(r'"([^"]*)"', self.main_x.prop("WM_CLASS")))

    def theme_icon(self, name, size):
        """The file GTK's icon theme picks for icon `name` at `size` pixels in
        the program's environment (XDG_DATA_DIRS), as a dock or menu showing
        the program's desktop entry does; None if none."""
        env = proc.environ(self.proc.pid)
        env["NO_AT_BRIDGE"] = "1"
        code = ("import sys, gi; gi.require_version('Gtk', '3.0'); from gi.repository import Gtk; "
                "i = Gtk.IconTheme.get_default().lookup_icon(sys.argv[1], int(sys.argv[2]), 0); "
                "print(i.get_filename() if i else '')")
        r = subprocess.run([sys.executable, "-c", code, name, str(size)], env=env,
                           capture_output=True, text=True, timeout=20)
        if r.returncode != 0:
            raise AssertionError("icon theme lookup failed: " + r.stderr[-2000:])
        return r.stdout.strip() or None

    def set_font_resolution(self, dpi):
        """Changes the desktop's font resolution (Xft/DPI) to `dpi` while the
        program runs, as text scaling in the desktop's settings does."""
        self.desktop.set_font_resolution(dpi)

    def set_interface_font(self, name):
        """Makes the desktop's interface font `name` while the program runs,
        as choosing a text size in the desktop's settings does."""
        set_interface_font(self.desktop, name, proc.environ(self.proc.pid))

    def measure(self, texts):
        """[(kind, text), ...] -> the least width, in pixels of the screen,
        that shows each text whole in a widget of that kind as the program's
        widgets draw it now (gtk_measure.py: list, button, label)."""
        return [w * self.screen.scale for w in _measure(proc.environ(self.proc.pid), texts)[1]]

    def list_inside(self):
        """The part of the list that shows its lines: within its frame,
        beside its scroll bar."""
        self._fresh()
        return self._rect(self._list_widget(), Atspi.CoordType.WINDOW)

    def _active(self, top):
        self._fresh()
        return _has(top, Atspi.StateType.ACTIVE)

    def output(self):
        with open(self.log, errors="replace") as f:
            return f.read()

    def _check_alive(self):
        if self.proc.poll() is not None:
            raise AssertionError("the program ended (code %d); its output:\n%s"
                                 % (self.proc.returncode, self.output()[-2000:]))

    def _find_app(self):
        self._check_alive()
        desk = Atspi.get_desktop(0)
        for i in range(desk.get_child_count()):
            app = desk.get_child_at_index(i)
            if app is not None and app.get_process_id() == self.proc.pid:
                return app
        return None

    def _fresh(self):
        # Nothing here listens to AT-SPI events, so what the client library
        # has cached may be stale: drop it before each look. (Switching the
        # cache off with set_cache_mask hangs the next call.)
        self.app.clear_cache()

    def _toplevels(self):
        self._fresh()
        return [c for c in _children(self.app)
                if c.get_role() in TOPLEVEL_ROLES and _has(c, Atspi.StateType.SHOWING)]

    def _main_accessible(self):
        self._check_alive()
        tops = self._toplevels()
        return tops[0] if tops else None

    def _visible_x_windows(self):
        return x11.visible_windows(pid=self.proc.pid)

    def _find_main_x(self):
        wins = self._visible_x_windows()
        if len(wins) != 1:
            return None
        ext = wins[0].frame_extents()
        return wins[0] if ext is not None and ext != x11.Extents(0, 0, 0, 0) else None

    def stop(self):
        self.stop_screen_reader()
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            wait.exit_or_kill(self.proc, 3)

    # What a screen reader says.

    def wait_speech(self, text=None):
        """Waits for Orca to say what the last action made it say (with
        `text` in it, when given), for a while at most."""
        self.reader.settle(text)


    # What a user sees.

    def main_window(self):
        self._fresh()
        self._check_alive()
        actions = self.main_x.allowed_actions()
        return WindowState(
            title=self.main.get_name(),
            outer=self.main_x.outer(),
            client=self.main_x.client(),
            resizable="_NET_WM_ACTION_RESIZE" in actions,
            has_minimize="_NET_WM_ACTION_MINIMIZE" in actions,
            has_maximize={"_NET_WM_ACTION_MAXIMIZE_HORZ",
                          "_NET_WM_ACTION_MAXIMIZE_VERT"} <= actions,
            enabled=_has(self.main, Atspi.StateType.SENSITIVE),
            scrollbars=bool(self._own_scrollbars()))

    def _own_scrollbars(self):
        """Scroll bars showing in the main window other than the list's."""
        lst = self._list_widget()
        pane = self._list_pane(lst)
        found = []
        for a in _walk(self.main):
            if a.get_role() == R.SCROLL_BAR and _has(a, Atspi.StateType.SHOWING):
                if a.get_parent() not in (pane, lst):
                    found.append(a)
        return found

    def _find_in_main(self, roles, what):
        self._check_alive()
        for a in _walk(self.main):
            if a.get_role() in roles:
                return a
        raise AssertionError("no %s in the main window" % what)

    def _list_widget(self):
        return self._find_in_main(LIST_ROLES, "list")

    @staticmethod
    def _list_pane(lst):
        parent = lst.get_parent()
        return parent if parent is not None and parent.get_role() == R.SCROLL_PANE else None

    def _rows(self, lst):
        """(text, selected, accessible) for each line of the list."""
        rows = []
        for item in _children(lst):
            if item.get_role() != R.LIST_ITEM:
                continue  # a tree view's (hidden) column header
            name = item.get_name() or " ".join(
                c.get_name() for c in _children(item) if c.get_name())
            rows.append((name, _has(item, Atspi.StateType.SELECTED), item))
        return rows

    def list_box(self):
        self._fresh()
        lst = self._list_widget()
        pane = self._list_pane(lst)
        rows = self._rows(lst)
        selected = [i for i, r in enumerate(rows) if r[1]]
        if len(selected) > 1:
            raise AssertionError("several lines selected: %r" % selected)
        # The first visible line: the cells' extents follow the scrolling
        # (a cell above the view has its top above the list's top), while
        # their "showing" state does not.
        view = self._rect(lst, Atspi.CoordType.WINDOW)
        top = 0
        for i, r in enumerate(rows):
            cell = self._rect(r[2], Atspi.CoordType.WINDOW)
            if cell.y + cell.h > view.y + 1:
                top = i
                break
        vscroll = hscroll = False
        if pane is not None:
            for sb in _children(pane):
                if sb.get_role() == R.SCROLL_BAR and _has(sb, Atspi.StateType.SHOWING):
                    if _has(sb, Atspi.StateType.VERTICAL):
                        vscroll = True
                    if _has(sb, Atspi.StateType.HORIZONTAL):
                        hscroll = True
        return ListState(rect=self._rect(pane or lst, Atspi.CoordType.WINDOW),
                         name=lst.get_name(),
                         lines=[r[0] for r in rows],
                         selected=selected[0] if selected else None,
                         vscroll=vscroll, hscroll=hscroll,
                         top=top)

    def _button_widget(self):
        return self._find_in_main({R.PUSH_BUTTON}, "button")

    def button(self):
        self._fresh()
        b = self._button_widget()
        return ButtonState(rect=self._rect(b, Atspi.CoordType.WINDOW), caption=b.get_name())

    def focused(self):
        self._check_alive()
        # A box closing while the focus is looked for is gone in the next look.
        return _poll("a look at the focus", lambda: [self._focused()], 2.0)[0]

    def _focused(self):
        for top in self._toplevels():
            for a in _walk(top):
                if not _has(a, Atspi.StateType.FOCUSED):
                    continue
                if top != self.main:
                    return "box:" + (a.get_name() or a.get_role_name())
                node = a
                while node is not None and node != self.main:
                    if node.get_role() in LIST_ROLES:
                        return "list"
                    if node.get_role() == R.PUSH_BUTTON:
                        return "button"
                    node = node.get_parent()
                return "other"
        return "other"

    def _boxes(self):
        return [t for t in self._toplevels() if t != self.main]

    def _other_x_windows(self):
        return [w for w in self._visible_x_windows() if w.wid != self.main_x.wid]

    def _box_x(self):
        wins = self._other_x_windows()
        return wins[0] if len(wins) == 1 else None

    def _open_boxes(self):
        self._check_alive()
        return self._boxes()

    def _current_box(self, timeout):
        seen = ["nothing"]

        def read():
            boxes = self._open_boxes()
            box = self._only_box(boxes)
            wins = self._other_x_windows()
            seen[0] = "%d boxes in the accessibility tree, X windows %s" % (
                len(boxes), ["%#x" % w.wid for w in wins])
            if box is None or len(wins) != 1 or not wins[0].viewable():
                return None
            return box, wins[0]
        try:
            return _poll("a question box", read, timeout)
        except AssertionError as e:
            raise AssertionError("%s; at the last look: %s" % (e, seen[0])) from None

    def _texts(self, acc):
        """The labels that show the box's message: not its buttons' own."""
        return [a for a in _walk(acc) if a.get_role() == R.LABEL and a.get_name()
                and not self._under(a, R.PUSH_BUTTON, acc)]

    def _labels(self, acc):
        return [a.get_name() for a in self._texts(acc)]

    def _box_text(self, box):
        return "\n".join(self._labels(box))

    def open_box(self):
        # A box closing while it is read is gone in the next look.
        return _poll("a look at the boxes", lambda: [Driver.open_box(self)], 2.0)[0]

    def box(self, timeout=5.0):
        # The box just answered can still be the only one in the tree while
        # it closes, and go under the read: the whole read is looked at
        # again then, as the look for the box itself is.
        return _poll("a question box to read", lambda: self._read_box(timeout), timeout)

    def _read_box(self, timeout):
        acc, bx = self._current_box(timeout)
        buttons, icons = [], []
        for a in _walk(acc):
            role = a.get_role()
            if role == R.PUSH_BUTTON:
                buttons.append(a)
            elif role in ICON_ROLES and _has(a, Atspi.StateType.SHOWING):
                # GTK names a themed icon after what it shows: "Question"
                # for the question mark.
                r = self._rect(a, Atspi.CoordType.SCREEN)
                if r.w > 8 and r.h > 8 and "question" in (a.get_name() or "").lower():
                    icons.append(a)
        buttons.sort(key=lambda b: self._rect(b, Atspi.CoordType.SCREEN).x)
        keys = []
        for b in buttons:
            binding = ""
            action = b.get_action_iface() if hasattr(b, "get_action_iface") else None
            if action is not None and Atspi.Action.get_n_actions(b) > 0:
                binding = Atspi.Action.get_key_binding(b, 0) or ""
            # "<Alt>y", possibly followed by ";..." forms: the key is the
            # first one without its modifiers.
            keys.append(re.sub(r"<[^>]*>", "", binding.split(";")[0]))
        defaults = [b.get_name() for b in buttons if _has(b, Atspi.StateType.IS_DEFAULT)]
        main_id = self.main_x.wid
        return BoxState(
            title=acc.get_name(),
            text=self._box_text(acc),
            buttons=[b.get_name() for b in buttons],
            access_keys=keys,
            default=defaults[0] if len(defaults) == 1 else None,
            has_icon=bool(icons),
            modal_to_main=_has(acc, Atspi.StateType.MODAL) and bx.transient_for() == main_id,
            description=acc.get_description())

    def box_geometry(self):
        return _poll("a question box's geometry", self._read_box_geometry, 5.0)

    def _read_box_geometry(self):
        acc, bx = self._current_box(5.0)
        texts = [self._rect(a, Atspi.CoordType.SCREEN) for a in self._texts(acc)]
        buttons = [self._rect(a, Atspi.CoordType.SCREEN) for a in _walk(acc) if a.get_role() == R.PUSH_BUTTON]
        icons = [self._rect(a, Atspi.CoordType.SCREEN) for a in _walk(acc)
                 if a.get_role() in ICON_ROLES and _has(a, Atspi.StateType.SHOWING)]
        return BoxGeometry(client=bx.client(), texts=texts, buttons=buttons,
                           icon=icons[0] if len(icons) == 1 else None)

    @staticmethod
    def _under(a, role, stop):
        node = a.get_parent()
        while node is not None and node != stop:
            if node.get_role() == role:
                return True
            node = node.get_parent()
        return False

    def no_box(self, timeout=1.0):
        # A box that is closing gets a moment to go; then none may come up
        # for the whole timeout.
        if not wait.poll(lambda: not self._boxes(), 3.0):
            return False
        return wait.stays(lambda: not self._boxes() and len(self._visible_x_windows()) <= 1, timeout)

    def window_count(self):
        self._check_alive()
        return len(self._visible_x_windows())

    # What a user does.

    def _click_point(self, rect):
        """A point in rect (screen coordinates) that no box covers."""
        covers = []
        bx = self._box_x() if self._boxes() else None
        if bx is not None:
            covers.append(bx.outer())
        for fx in (0.5, 0.25, 0.75, 0.1, 0.9):
            for fy in (0.5, 0.25, 0.75, 0.1, 0.9):
                px, py = int(rect.x + rect.w * fx), int(rect.y + rect.h * fy)
                if not any(_inside(px, py, c) for c in covers):
                    return px, py
        raise AssertionError("the target is hidden behind the question box")

    def _to_screen(self, r):
        c = self.main_x.client()
        return Rect(c.x + r.x, c.y + r.y, r.w, r.h)

    def click_button(self):
        # Only the part of the button that the window shows: a narrowed
        # window cuts it off at its edge.
        r, c = self._to_screen(self.button().rect), self.main_x.client()
        x0, y0 = max(r.x, c.x), max(r.y, c.y)
        x1, y1 = min(r.x + r.w, c.x + c.w), min(r.y + r.h, c.y + c.h)
        if x1 <= x0 or y1 <= y0:
            raise AssertionError("the button is outside the window")
        self.click_at(*self._click_point(Rect(x0, y0, x1 - x0, y1 - y0)))

    def click_list_line(self, index, double=False):
        self._fresh()
        lst = self._list_widget()
        rows = self._rows(lst)
        if index >= len(rows):
            raise AssertionError("no line %d to click (the list has %d)" % (index, len(rows)))
        cell = self._rect(rows[index][2], Atspi.CoordType.WINDOW)
        view = self._rect(lst, Atspi.CoordType.WINDOW)
        # Only the part of the line inside the list's visible area.
        x0, y0 = max(cell.x, view.x), max(cell.y, view.y)
        x1 = min(cell.x + cell.w, view.x + view.w)
        y1 = min(cell.y + cell.h, view.y + view.h)
        if x1 <= x0 or y1 <= y0:
            raise AssertionError("line %d is not in view" % index)
        px, py = self._click_point(self._to_screen(Rect(x0, y0, x1 - x0, y1 - y0)))
        self.click_at(px, py, double)

    def click_in(self, where, fx, fy, double=False):
        self._check_alive()
        xw = self.main_x if where == "main" else self._box_x()
        if xw is None:
            raise AssertionError("no box to click in")
        r = xw.client()
        point = (int(r.x + r.w * fx), int(r.y + r.h * fy))
        bx = self._box_x() if where == "main" and self._boxes() else None
        if bx is not None:
            # The box is centred over the main window: a point under its
            # frame would be a click on openbox's title bar, whose buttons
            # iconify the box (it hides, modal, while GTK still counts it as
            # showing) and whose icon opens a menu that takes the keyboard.
            point = bx.frame().beside(*point, r)
        self.click_at(*point, double)

    def key(self, keysym):
        self._check_alive()
        x11.key(keysym)

    def hold_key(self, keysym, seconds, release=None):
        self._check_alive()
        x11.hold_key(keysym, seconds, release)
        time.sleep(0.2)

    def visit_another_window(self):
        """The keyboard focus goes to another program's window and comes
        back, as a user switches to another window and back."""
        self._check_alive()
        x11.in_another_window()
        _poll("the main window to be active again", lambda: True if self._active(self.main) else None, 5)

    def release_key_elsewhere(self, keysym, leads_to=None):
        self._check_alive()
        x11.key_down(keysym)
        self._wait_focus_after(keysym, leads_to)
        x11.release_key_in_another_window(keysym)
        _poll("the main window to be active again", lambda: True if self._active(self.main) else None, 5)

    # A box to answer: its accessible and its X window.
    def _box_to_answer(self):
        return self._current_box(5.0)

    def _box_button_point(self, box, caption):
        for a in _walk(box[0]):
            if a.get_role() == R.PUSH_BUTTON and a.get_name() == caption:
                r = self._rect(a, Atspi.CoordType.SCREEN)
                return r.x + r.w // 2, r.y + r.h // 2
        return None

    def _box_close_point(self, box):
        return box[1].frame().title_button("close")

    def _box_key(self, box, keysym):
        _poll("the box to have the keyboard focus",
              lambda: True if self._active(box[0]) else None, 5)
        x11.key(keysym)

    def _box_gone(self, box):
        return not box[1].viewable()

    def close_main(self):
        px, py = self.main_frame().title_button("close")
        if self._boxes():
            bx = self._box_x()
            if bx is not None and _inside(px, py, bx.outer()):
                raise AssertionError("the main window's close button is behind the box")
        self.click_at(px, py)

    def main_frame(self):
        return self.main_x.frame()

    def _has_client_size(self, client_w, client_h):
        # Both the X server and the program itself have the new size.
        cl = self.main_x.client()
        fr = self._rect(self.main, Atspi.CoordType.SCREEN)
        return (cl.w, cl.h) == (client_w, client_h) and fr.w >= client_w

    def kill_connection(self):
        self.main_x.kill_client()


def make(program, desktop, launch=None):
    return GtkDriver(program, desktop, launch)
