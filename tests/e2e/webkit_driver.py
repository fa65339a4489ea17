"""Driver for the program in WebKitGTK's MiniBrowser, WebKit's Linux port, in
a window on the private desktop, through Debian's WebKitWebDriver (W3C
WebDriver over HTTP on a loopback port of our choosing). The site is served
from 127.0.0.1 as any static file server would; input is the protocol's
input actions (webdriver.py), state is read by a function run in the page
(page.py), and the accessible role and name from the protocol's Get
Computed Role and Get Computed Label. A held key alone is held on the X server (see
hold_key)."""

import hashlib
import json
import os
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

import wait
import x11
from browser import BrowserError
from page import VIOLATIONS, script
from webdriver import WebDriverPage

DRIVER = "/usr/bin/WebKitWebDriver"
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"

# Keys reach MiniBrowser as the X keyboard map has them, under the desktop's
# layout: each with its place. Neither what the page fetches and keeps nor
# its viewport: the protocol sees no requests, and sets a window's size,
# not a viewport and its pixel ratio.
CAPABILITIES = WebDriverPage.CAPABILITIES | {"key-places"}
# The scenarios of a page in a browser, as the Chromium driver's.
SCENARIOS = ["web_scenarios"]

ELEMENT = "element-6066-11e4-a52e-4f735466cecf"

# What the page threw and the violations of its security policy since the
# last look (js/webkit_errors.js, which the listener of violations.js
# serves): a script of the two functions that calls the second.
ERRORS = "%s\n%s\nreturn takeErrors();" % (VIOLATIONS, script("webkit_errors"))


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebKitDriver(WebDriverPage):
    ENGINE = "WebKit"
    # WebKit, drawing a part of the page again (its tile right of the
    # screen's middle) with nothing in it changed, shades the edges there up
    # to 10 levels otherwise. A control moved by a pixel, or of another
    # colour, is much further off.
    SHADING = 16

    def __init__(self, program, desktop):
        super().__init__(program, desktop)
        self.base = None
        self.session = None
        self._log = None

    def _call(self, method, path, body=None, timeout=15):
        url = self.base + (("/session/" + self.session) if self.session else "") + path
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(url, data=data, method=method,
                                         headers={"Content-Type": "application/json; charset=utf-8"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as f:
                return json.loads(f.read())["value"]
        except urllib.error.HTTPError as e:
            value = json.loads(e.read() or b"{}").get("value", {})
            raise BrowserError("%s %s: %s: %s" % (method, path, value.get("error"), value.get("message")))
        except (OSError, ValueError) as e:
            raise BrowserError("%s %s: %s" % (method, path, e))

    def _launch(self, url):
        port = _free_port()
        self.base = "http://127.0.0.1:%d" % port
        # MiniBrowser and its web processes get the desktop's display and
        # a home of their own: a fresh profile for every start.
        env = self.desktop.program_env()
        self._log = open(os.path.join(self.desktop.new_dir("webkit"), "driver.log"), "w")
        self.proc = subprocess.Popen([DRIVER, "--port=%d" % port], env=env, stdin=subprocess.DEVNULL,
                                     stdout=self._log, stderr=subprocess.STDOUT, start_new_session=True)

        def ready():
            if self.proc.poll() is not None:
                raise BrowserError("WebKitWebDriver ended with %s" % self.proc.returncode)
            try:
                return self._call("GET", "/status", timeout=2).get("ready")
            except BrowserError:
                return False
        wait.until("WebKitWebDriver to listen", ready, 10, error=BrowserError)
        # The driver starts MiniBrowser in its automation mode.
        reply = self._call("POST", "/session", {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": MINIBROWSER, "args": ["--automation"]}}}}, timeout=30)
        self.session = reply["sessionId"]
        self.version = reply["capabilities"].get("browserVersion")
        self._call("POST", "/url", {"url": url}, timeout=30)

    def _quit(self):
        if self.proc is not None:
            if self.session:
                try:
                    self._call("DELETE", "", timeout=5)
                except BrowserError:
                    pass
                self.session = None
            self.proc.terminate()
            wait.exit_or_kill(self.proc, 5)
            self.proc = None
        if self._log:
            self._log.close()
            self._log = None

    def running(self):
        if not super().running():
            return False
        try:
            self._call("GET", "/title", timeout=5)
            return True
        except BrowserError:
            return False

    def _run(self, function, *args):
        # The protocol runs a function's body, with the arguments as its own.
        return self._call("POST", "/execute/sync",
                          {"script": "return (%s).apply(null, arguments);" % function, "args": list(args)})

    def _perform(self, sources):
        try:
            self._call("POST", "/actions", {"actions": sources})
        except BrowserError as e:
            raise AssertionError("WebKit: input actions failed: %s" % e)

    # Its WebDriver gives an element that aria-hidden hides the role and
    # label it would have.
    TELLS_HIDDEN = False

    def _accessible(self, selector):
        found = self._call("POST", "/elements", {"using": "css selector", "value": selector})
        result = []
        for element in found:
            path = "/element/%s/" % element[ELEMENT]
            result.append((self._call("GET", path + "computedrole"), self._call("GET", path + "computedlabel")))
        return result

    def _page_errors(self):
        return self._call("POST", "/execute/sync", {"script": ERRORS, "args": []})

    def hold_key(self, keysym, seconds, release=None):
        # WebKitWebDriver drops a key down for a key that is already down:
        # its actions give the page no repeats. The key is held on the X
        # server of MiniBrowser's window instead, which repeats it as it
        # does a keyboard's.
        x11.hold_key(keysym, seconds, release)
        time.sleep(0.2)

    def release_key_elsewhere(self, keysym, leads_to=None):
        # A window that WebKitWebDriver opens does not take the focus from
        # the page's (the page has no blur): another program's window on
        # the X server does, as it takes it from any window there.
        x11.key_down(keysym)
        self._wait_focus_after(keysym, leads_to)
        x11.release_key_in_another_window(keysym)

    def screenshot(self, path):
        # The screen's, which shows what a person sees. MiniBrowser draws a
        # change up to a second after the page has it: the screen is taken
        # once two looks a moment apart agree.
        wait.steady("MiniBrowser's window", lambda: self._look(path), 0.3, 5)

    @staticmethod
    def _look(path):
        x11.screenshot(path)
        with open(path, "rb") as f:
            return hashlib.sha1(f.read()).digest()

    def start_held(self, loader=False):
        # A page just opened is drawn a second or more after it is ready,
        # with nothing of it on the screen meanwhile: two looks a moment
        # apart agree on that empty page.
        super().start_held(loader)
        with tempfile.TemporaryDirectory(prefix="fibre-webkit-") as work:
            wait.steady("MiniBrowser's first picture of the page", lambda: self._look(work + "/look.png"), 2, 10)


def make(program, desktop):
    return WebKitDriver(program, desktop)
