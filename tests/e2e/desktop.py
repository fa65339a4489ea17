"""A private desktop for end-to-end tests: an X server of its own (Xvfb on a
display number it picks itself, so parallel runs never clash), the openbox
window manager, a D-Bus session bus and the accessibility bus, and empty
home and XDG folders.

    with Desktop() as desk:
        env = desk.program_env()      # a fresh, empty HOME for each start
        subprocess.Popen([...], env=env, cwd=desk.new_dir("cwd"))

Opening the desktop also points this process's own environment at it
(DISPLAY, the session bus), because the accessibility client library binds
to one bus per process; run one desktop per process.

The benchmarks run on it too:

    desktop.py [--keep] [-- COMMAND ARG...]

runs COMMAND on a new desktop, in a new empty folder, with the environment
of program_env(), and exits with its exit code; without a command it opens a
desktop and waits, for poking at it by hand. --keep leaves the desktop's
temporary folder behind and names it."""

import argparse
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import wait

SCREEN = "1280x1024x24"


class DesktopError(RuntimeError):
    pass


def _set_home(env, home):
    """HOME and the XDG folders for a user's files inside it, none made."""
    env["HOME"] = home
    env["XDG_CONFIG_HOME"] = os.path.join(home, ".config")
    env["XDG_CACHE_HOME"] = os.path.join(home, ".cache")
    env["XDG_DATA_HOME"] = os.path.join(home, ".local", "share")
    env["XDG_STATE_HOME"] = os.path.join(home, ".local", "state")


def die_with_parent():
    """For preexec_fn: if the test runner is killed (a ctest timeout), the
    process goes too."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


class Desktop:
    def __init__(self, keep=False):
        self.keep = keep  # leave the temporary folder behind, for debugging
        self.root = None
        self.display = None
        self.env = None
        self._procs = []  # (name, Popen), stopped in reverse order
        self._saved_environ = None
        self._count = 0
        self._xsettings = {}  # what xsettingsd announces, once it runs

    # Life cycle.

    def __enter__(self):
        try:
            self._open()
        except BaseException:
            self._close()
            raise
        return self

    def __exit__(self, *exc):
        self._close()
        return False

    def _open(self):
        self.root = tempfile.mkdtemp(prefix="fibre-e2e-")
        # The desktop's own programs get a home of their own, so that what
        # openbox or the buses may write never counts against the program.
        desk_home = self.new_dir("desktop-home")
        runtime = self.new_dir("runtime")
        os.chmod(runtime, 0o700)

        base = {k: v for k, v in os.environ.items()
                if k in ("PATH", "LANG", "LC_ALL", "TERM", "USER", "LOGNAME",
                         "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS")}
        base.setdefault("PATH", "/usr/local/bin:/usr/bin:/bin")
        base.setdefault("LANG", "C.UTF-8")
        _set_home(base, desk_home)
        base["XDG_RUNTIME_DIR"] = runtime

        self._start_x(base)
        base["DISPLAY"] = self.display
        self._repeat_held_keys(base)

        # A session bus of its own; the accessibility bus is started on it
        # at once (not on first demand) so the program finds it at start-up.
        bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            env=base, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            text=True, start_new_session=True, preexec_fn=die_with_parent)
        self._procs.append(("dbus-daemon", bus))
        address = bus.stdout.readline().strip()
        if not address:
            raise DesktopError("desktop: dbus-daemon printed no address")
        base["DBUS_SESSION_BUS_ADDRESS"] = address

        self._spawn("at-spi-bus-launcher",
                    ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                    base)
        wait.until("the desktop's accessibility bus", lambda: self._a11y_bus_up(base), 10,
                   error=DesktopError)

        self._spawn("openbox", ["openbox", "--sm-disable"], base)
        wait.until("openbox to manage the screen", lambda: self._wm_up(base), 10,
                   error=DesktopError)

        # Accessibility on: GTK registers with AT-SPI unless told otherwise.
        for k in ("NO_AT_BRIDGE", "GTK_A11Y", "GTK_MODULES"):
            base.pop(k, None)
        self.env = base

        self._saved_environ = dict(os.environ)
        for k in ("NO_AT_BRIDGE", "GTK_A11Y", "AT_SPI_BUS_ADDRESS"):
            os.environ.pop(k, None)
        for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            os.environ[k] = base[k]

    def _start_x(self, env):
        r, w = os.pipe()
        try:
            xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(w), "-screen", "0", SCREEN,
                 "-nolisten", "tcp", "-noreset"],
                env=env, pass_fds=(w,), stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL, start_new_session=True,
                preexec_fn=die_with_parent)
        finally:
            os.close(w)
        self._procs.append(("Xvfb", xvfb))
        number = b""
        with os.fdopen(r, "rb") as f:
            while not number.endswith(b"\n"):
                chunk = f.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            raise DesktopError("desktop: Xvfb did not start (no display number)")
        self.display = ":" + number.decode().strip()

    @staticmethod
    def _repeat_held_keys(env):
        # A held key repeats, as on a person's desktop (500 ms, then 25 a
        # second): tests of held keys need the repeats to happen.
        subprocess.run(["xset", "r", "on"], env=env, check=True)
        subprocess.run(["xset", "r", "rate", "500", "25"], env=env, check=True)
        q = subprocess.run(["xset", "q"], env=env, capture_output=True, text=True).stdout
        if "auto repeat:  on" not in q:
            raise DesktopError("desktop: the X server does not repeat held keys:\n" + q)

    def _spawn(self, name, argv, env):
        p = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, start_new_session=True,
                             preexec_fn=die_with_parent)
        self._procs.append((name, p))
        return p

    @staticmethod
    def _a11y_bus_up(env):
        r = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
             "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
            env=env, capture_output=True, text=True)
        return r.returncode == 0 and "unix:" in r.stdout

    @staticmethod
    def _wm_up(env):
        r = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                           env=env, capture_output=True, text=True)
        return r.returncode == 0 and "window id" in r.stdout

    def _close(self):
        if self._saved_environ is not None:
            os.environ.clear()
            os.environ.update(self._saved_environ)
            self._saved_environ = None
        for name, p in reversed(self._procs):
            wait.end_group(p, 5)
            if p.stdout:
                p.stdout.close()
        self._procs = []
        if self.root and not self.keep:
            shutil.rmtree(self.root, ignore_errors=True)

    # What the tests use.

    def new_dir(self, name):
        """A new empty folder under the desktop's temporary root."""
        self._count += 1
        path = os.path.join(self.root, "%s-%d" % (name, self._count))
        os.makedirs(path)
        return path

    def program_env(self, home=None):
        """The environment to start a program in: this desktop's display and
        buses, and an empty HOME (a new one unless given) with the XDG
        folders pointing inside it, none of them created."""
        env = dict(self.env)
        _set_home(env, home or self.new_dir("home"))
        return env

    def set_font_resolution(self, dpi):
        """Makes the desktop's font resolution `dpi`, as a settings panel's
        text scaling does: an XSETTINGS manager (xsettingsd, started on the
        first call) announces Xft/DPI, and programs already running follow
        it."""
        self._xsettings["Xft/DPI"] = "%d" % (dpi * 1024)  # in 1024ths of a dot per inch
        self._announce()

    def set_interface_font(self, name):
        """Makes the desktop's interface font `name` ("DejaVu Sans 11"), as
        choosing a text size in a settings panel does: the same XSETTINGS
        manager announces Gtk/FontName."""
        self._xsettings["Gtk/FontName"] = '"%s"' % name
        self._announce()

    def _announce(self):
        config = os.path.join(self.root, "xsettingsd.conf")
        with open(config + ".new", "w") as f:
            f.writelines("%s %s\n" % kv for kv in self._xsettings.items())
        os.replace(config + ".new", config)
        running = [p for name, p in self._procs if name == "xsettingsd" and p.poll() is None]
        if running:
            running[0].send_signal(signal.SIGHUP)  # it reads its file again
            return
        # Whoever waits for the change to show waits for it to start too.
        self._spawn("xsettingsd", ["xsettingsd", "-c", config], self.env)

    def kill_display(self):
        """Ends the X server at once, as a crash or a killed session does;
        the desktop is of no more use afterwards."""
        for name, p in self._procs:
            if name == "Xvfb" and p.poll() is None:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait()


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--keep", action="store_true", help="keep the temporary folder")
    ap.add_argument("command", nargs=argparse.REMAINDER, help="-- COMMAND ARG...")
    opts = ap.parse_args(argv)
    command = opts.command[1:] if opts.command[:1] == ["--"] else opts.command
    with Desktop(keep=opts.keep) as d:
        if opts.keep:
            print("desktop: %s on %s" % (d.root, d.display), file=sys.stderr, flush=True)
        if command:
            return subprocess.run(command, env=d.program_env(), cwd=d.new_dir("cwd")).returncode
        print("DISPLAY=%s DBUS_SESSION_BUS_ADDRESS=%s" %
              (d.display, d.env["DBUS_SESSION_BUS_ADDRESS"]), flush=True)
        try:
            while True:
                time.sleep(1)
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
