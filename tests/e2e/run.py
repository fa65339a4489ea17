"""Runs the end-to-end scenarios against the real program with one backend's
driver, on a private desktop of their own:

    run.py --driver gtk --program build/linux/fibreid [-k NAME] [--group G]
           [--screenshots DIR] [--reports DIR] [--launch ID --share DIR]
           [--dpi N] [--scale N]

With --launch the program is started through its desktop entry ID, found
in an installed share folder DIR (put first in XDG_DATA_DIRS, and the bin
folder beside it first in PATH), as a desktop's launcher starts it.

The scenarios are those of scenarios.py for every driver, and those of
DRIVER_scenarios.py (when there is one, or the modules that the driver's
SCENARIOS names) for that driver alone. Prints one
line per scenario and, last, "N passed, N failed"; the exit code is non-zero
when any scenario failed. --list prints the scenarios it would run instead,
"GROUP NAME" a line, and --list-groups the groups the driver runs without
--launch, one a line (the build makes one test of each); neither needs
--program. A driver runs the scenarios whose needs its CAPABILITIES hold
(driver.py)."""

import argparse
import functools
import importlib
import importlib.util
import os
import shutil
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop import Desktop  # noqa: E402
from driver import CAPABILITY_NAMES, Screen  # noqa: E402
import scenarios  # noqa: E402


# The drivers known by another name too: "web" is the Chromium driver's, as
# the ctest names e2e_web_* have it.
ALIASES = {"web": "chromium"}


class Context:
    """What a scenario gets: program starts (start), screenshots (shot),
    scratch folders (new_dir), the desktop's resolution (screen) and the
    user's way to end the program (close). The rest is for a driver's own
    scenarios: the program, its desktop entry and share folder, its
    environment, and the display to kill."""

    def __init__(self, backend, program, desktop, make_driver, shots_dir, scenario,
                 launch=None, share=None, screen=Screen()):
        self.backend = backend
        self.screen = screen
        self.program = program
        self.launch = launch  # the desktop entry's id, when started through it
        self.share = share    # the installed share folder it is found in
        self.desktop = desktop
        self._make = make_driver
        self._shots = shots_dir
        self._scenario = scenario
        self.drivers = []
        self.trace = False

    def program_env(self, home=None):
        env = self.desktop.program_env(home)
        if self.share:
            env["XDG_DATA_DIRS"] = ":".join([self.share, env.get("XDG_DATA_DIRS", "/usr/local/share:/usr/share")])
            env["PATH"] = os.path.join(os.path.dirname(self.share), "bin") + ":" + env["PATH"]
        return env

    def new_dir(self, name):
        return self.desktop.new_dir(name)

    def own_program(self, name):
        """The tests' own program NAME (tests/NAME), which the build puts
        beside the program under test for the same backend: fibreid-NAME
        (fibreid-NAME.exe) beside fibreid (.exe), the site site-NAME beside
        the site."""
        root, ext = os.path.splitext(self.program)
        path = "%s-%s%s" % (root, name, ext)
        if not os.path.exists(path):
            raise AssertionError("no %s: the tests' program tests/%s is built with the program" % (path, name))
        return path

    def start(self, args=(), home=None, cwd=None, screen_reader=False, program=None):
        """Starts the program under test, or a copy of it at `program`."""
        drv = self._make(program or self.program, self.desktop)
        if self.trace:
            _trace(drv)
        self.drivers.append(drv)
        if screen_reader:
            drv.start_screen_reader()
        drv.start(args=list(args), env=self.program_env(home),
                  cwd=cwd or self.new_dir("cwd"), screen=self.screen)
        return drv

    def kill_display(self):
        """Ends the desktop's X server; nothing can start after this."""
        self.desktop.kill_display()

    def shot(self, drv, name):
        if self._shots:
            os.makedirs(self._shots, exist_ok=True)
            backend = self.backend if self.screen == Screen() else "%s-%s" % (self.backend, self.screen)
            drv.screenshot(os.path.join(self._shots, "%s-%s-%s.png" %
                                        (backend, self._scenario, name)))

    @staticmethod
    def leftovers(folder):
        found = []
        for base, dirs, files in os.walk(folder):
            for n in dirs + files:
                found.append(os.path.relpath(os.path.join(base, n), folder))
        return sorted(found)

    def close(self, drv, what):
        """Ends the program as its user does after `what`. A desktop
        program's main window is closed and the process must end with code
        0 (a build with leak checking checks at that exit); a program with
        no exit of its own (a page) is left to the cleanup."""
        if "exit" not in drv.CAPABILITIES:
            return
        drv.close_main()
        if drv.wait_exit() != 0:
            raise AssertionError("exit code after %s: expected 0, got %r" % (what, drv.proc.returncode))

    def cleanup(self):
        for drv in self.drivers:
            try:
                drv.stop()
            except Exception:
                traceback.print_exc()


def _trace(drv):
    """Prints each driver call with its time, to see where a run waits."""
    for name in dir(drv):
        fn = getattr(drv, name)
        if name.startswith("_") or not callable(fn):
            continue

        def wrapped(*a, _fn=fn, _name=name, **kw):
            t = time.monotonic()
            try:
                return _fn(*a, **kw)
            finally:
                print("  %6.2fs %s%r" % (time.monotonic() - t, _name, a), flush=True)
        setattr(drv, name, wrapped)


def _collect_reports(folder):
    """Has the sanitizers of every program started from here write their
    reports into folder (emptied first), one file each."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for var, name in (("ASAN_OPTIONS", "asan"), ("UBSAN_OPTIONS", "ubsan")):
        opts = [o for o in os.environ.get(var, "").split(":") if o]
        os.environ[var] = ":".join(opts + ["log_path=" + os.path.join(folder, name)])


def _reports(folder):
    found = []
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), errors="replace") as f:
            found.append("%s:\n%s" % (name, f.read()))
    return found


def load_driver(name):
    """The driver module NAME_driver and the names of its own scenario
    modules, imported: DRIVER_scenarios, or those its module names (a family
    of drivers shares them). Their scenarios join the shared ones as they
    are imported."""
    module = importlib.import_module("%s_driver" % name)
    own = [m for m in getattr(module, "SCENARIOS", ["%s_scenarios" % name]) if importlib.util.find_spec(m)]
    for m in own:
        importlib.import_module(m)
    return module, own


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--driver", required=True, help="gtk, wine, chromium (or web), firefox or webkit")
    ap.add_argument("--program", help="the program to test")
    ap.add_argument("-k", action="append", default=[],
                    help="run scenarios whose name contains this (repeatable)")
    ap.add_argument("--group", action="append", default=[],
                    help="run scenarios of this group (repeatable)")
    ap.add_argument("--screenshots", help="folder to save screenshots in")
    ap.add_argument("--reports", help="folder for the programs' sanitizer reports; any fails the run")
    ap.add_argument("--list", action="store_true", help="list the scenarios")
    ap.add_argument("--list-groups", action="store_true", help="list the groups")
    ap.add_argument("--trace", action="store_true", help="print each driver call")
    ap.add_argument("--launch", help="start the program through this desktop entry")
    ap.add_argument("--share", help="the installed share folder holding the entry")
    ap.add_argument("--dpi", type=int, default=96, help="the desktop's font resolution")
    ap.add_argument("--scale", type=int, default=1, help="the toolkit's integer scale (GTK)")
    opts = ap.parse_args(argv)
    if bool(opts.launch) != bool(opts.share):
        ap.error("--launch and --share go together")

    name = ALIASES.get(opts.driver, opts.driver)
    module, _ = load_driver(name)
    unknown = sorted(module.CAPABILITIES - set(CAPABILITY_NAMES))
    if unknown:
        ap.error("the %s driver has capabilities of no known name: %s" % (name, ", ".join(unknown)))
    capabilities = module.CAPABILITIES | ({"entry"} if opts.launch else set())
    if opts.list_groups:
        groups = [s.group for s in scenarios.SCENARIOS if s.runs_with(capabilities)]
        print("\n".join(dict.fromkeys(groups)))
        return 0

    chosen = [s for s in scenarios.SCENARIOS
              if (not opts.k or any(k in s.name for k in opts.k))
              and (not opts.group or s.group in opts.group)]
    # What the driver's program does not have is skipped, and said so.
    skipped = [s for s in chosen if not s.runs_with(capabilities)]
    chosen = [s for s in chosen if s not in skipped]
    if opts.list:
        for s in chosen:
            print("%s %s" % (s.group, s.name))
        return 0
    if not opts.program:
        ap.error("--program is needed (but for --list and --list-groups)")
    for s in skipped:
        print("skip %s/%s (needs %s)" % (s.group, s.name, ", ".join(sorted(set(s.needs) - capabilities))))
    if not chosen:
        print("no scenario matches", file=sys.stderr)
        print("0 passed, 0 failed")
        return 1

    if opts.reports:
        _collect_reports(opts.reports)
    make = functools.partial(module.make, launch=opts.launch) if opts.launch else module.make
    share = os.path.abspath(opts.share) if opts.share else None
    program = os.path.abspath(opts.program)
    passed = failed = 0
    t0 = time.monotonic()
    with Desktop() as desk:
        for s in chosen:
            ctx = Context(opts.driver, program, desk, make,
                          opts.screenshots, s.name, opts.launch, share, Screen(opts.dpi, opts.scale))
            ctx.trace = opts.trace
            t = time.monotonic()
            try:
                s.run(ctx)
            except Exception as e:
                failed += 1
                print("FAIL %s/%s (%.1fs): %s" % (s.group, s.name,
                                                  time.monotonic() - t, e),
                      flush=True)
                if not isinstance(e, AssertionError):
                    traceback.print_exc()
                if opts.screenshots and ctx.drivers:
                    try:
                        ctx.shot(ctx.drivers[-1], "failure")
                    except Exception:
                        pass
            else:
                passed += 1
                print("ok   %s/%s (%.1fs)" % (s.group, s.name,
                                              time.monotonic() - t), flush=True)
            finally:
                ctx.cleanup()
    if opts.reports:
        for report in _reports(opts.reports):
            failed += 1
            print("FAIL sanitizer report from the program's %s" % report, flush=True)
    print("# %.1fs on display %s" % (time.monotonic() - t0, desk.display))
    print("%d passed, %d failed" % (passed, failed) + (", %d skipped" % len(skipped) if skipped else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
