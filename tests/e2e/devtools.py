"""Debian's Chromium, headless, driven over the DevTools protocol through a
pipe (--remote-debugging-pipe: JSON messages ending in a NUL byte on file
descriptors 3 and 4), so no port is opened and parallel runs never meet.

    with Browser() as b:
        page = b.new_page()
        page.call("Page.navigate", url="http://127.0.0.1:8000/")

A session's events are kept until read with take_events(); every call
raises BrowserError when the browser answers with an error, dies, or does
not answer in time. Also serves a folder over HTTP on the loopback address
(Site), as any static file server would."""

import fcntl
import functools
import json
import os
import select
import subprocess
import tempfile
import time

from browser import BrowserError, Session

CHROMIUM = "/usr/bin/chromium"


# The sandbox refuses to run as root.
SANDBOX = ["--no-sandbox"] if os.geteuid() == 0 else []

# A profile of its own that says nothing of itself: no first-run pages, no
# offer to be the default browser or to translate the page, no extensions,
# sync or updates of its own, and a password store that asks for nothing.
QUIET = ["--no-first-run", "--no-default-browser-check", "--disable-gpu", "--disable-extensions",
         "--disable-background-networking", "--disable-sync", "--disable-component-update", "--disable-default-apps",
         "--password-store=basic", "--use-mock-keychain", "--disable-features=Translate,MediaRouter"]


def chromium_env(home):
    """The environment Chromium runs in with its profile in home: the home,
    configuration and cache there, and no session bus, which it looks for,
    does not need and complains about."""
    return dict(os.environ, HOME=home, XDG_CONFIG_HOME=home, XDG_CACHE_HOME=home,
                DBUS_SESSION_BUS_ADDRESS="disabled:")


# Lighthouse, the tests' own copy from npm (tests/web/package.json), which
# runs Chromium itself.
LIGHTHOUSE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web", "node_modules", "lighthouse",
                          "cli", "index.js")


def lighthouse(url, work, categories):
    """Lighthouse's default run (as a phone, over slow 4G, with the CPU
    slowed 4 times) of url for those categories in Debian's Chromium, with
    its profile and report in the folder work: the report, as JSON."""
    if not os.path.exists(LIGHTHOUSE):
        raise AssertionError("no Lighthouse in %s: run tools/setup.sh" % os.path.dirname(LIGHTHOUSE))
    report = os.path.join(work, "report.json")
    subprocess.run(["node", LIGHTHOUSE, url, "--quiet", "--output=json", "--output-path=" + report,
                    "--only-categories=" + ",".join(categories),
                    "--chrome-flags=" + " ".join(["--headless=new"] + SANDBOX)],
                   env=dict(chromium_env(work), CHROME_PATH=CHROMIUM), cwd=work, check=True, timeout=300)
    with open(report, encoding="utf-8") as f:
        return json.load(f)


def _pipe_fds(to_child, from_child):
    # Moves the pipe ends to the numbers Chromium reads and writes, through
    # numbers above both so that neither is overwritten on the way.
    high = [fcntl.fcntl(fd, fcntl.F_DUPFD, 10) for fd in (to_child, from_child)]
    os.dup2(high[0], 3)
    os.dup2(high[1], 4)


class Browser(Session):
    CLOSE = "Browser.close"

    def __init__(self, args=(), timeout=10.0):
        super().__init__(timeout)
        self._buffer = b""
        self._to_child = self._from_child = None
        self._events = {}  # session id -> [(method, params)]
        self._args = list(args)

    def start(self):
        self.profile = tempfile.mkdtemp(prefix="fibre-chromium-")
        to_child_r, self._to_child = os.pipe()
        self._from_child, from_child_w = os.pipe()
        argv = [CHROMIUM, "--headless=new", "--remote-debugging-pipe", "--user-data-dir=" + self.profile,
                "--mute-audio",
                # One renderer and no throttling of a page that looks hidden:
                # the same work in the same order on a loaded machine.
                "--disable-renderer-backgrounding", "--disable-background-timer-throttling",
                "--disable-backgrounding-occluded-windows"] + QUIET
        self.proc = subprocess.Popen(argv + SANDBOX + self._args + ["about:blank"], env=chromium_env(self.profile),
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     pass_fds=(3, 4), preexec_fn=functools.partial(_pipe_fds, to_child_r,
                                                                                   from_child_w))
        os.close(to_child_r)
        os.close(from_child_w)

    def _disconnect(self):
        for fd in (self._to_child, self._from_child):
            if fd is not None:
                try:
                    os.close(fd)
                except OSError:
                    pass
        self._to_child = self._from_child = None

    # The protocol.

    def call(self, method, session=None, timeout=None, **params):
        """A call to the browser, or to one of its targets' sessions."""
        return self._call(method, timeout, params, **({"sessionId": session} if session else {}))

    def _send(self, msg):
        data = json.dumps(msg).encode() + b"\0"
        while data:
            data = data[os.write(self._to_child, data):]

    def _receive(self, end, what):
        while b"\0" not in self._buffer:
            left = end - time.monotonic()
            if left <= 0 or not select.select([self._from_child], [], [], left)[0]:
                raise BrowserError("%s: no answer from the browser" % what)
            chunk = os.read(self._from_child, 1 << 16)
            if not chunk:
                raise BrowserError("%s: the browser closed its pipe" % what)
            self._buffer += chunk
        raw, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(raw)

    def _keep_event(self, msg):
        if "method" not in msg:
            return False
        self._events.setdefault(msg.get("sessionId"), []).append((msg["method"], msg.get("params", {})))
        return True

    def _error(self, msg):
        return msg["error"].get("message") if "error" in msg else None

    def take_events(self, session):
        return self._events.pop(session, [])

    def new_page(self):
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        return Page(self, session, target)


class Page:
    """One tab, through its own session."""

    def __init__(self, browser, session, target):
        self.browser = browser
        self.session = session
        self.target = target

    def call(self, method, timeout=None, **params):
        return self.browser.call(method, session=self.session, timeout=timeout, **params)

    def events(self):
        return self.browser.take_events(self.session)
