"""Driver for the program in Debian's Firefox ESR, headless, over WebDriver
BiDi. The site is served from 127.0.0.1 as any static file server would;
input is the protocol's input actions (webdriver.py), state is read by a
function run in the page (page.py), and the accessible role and name of the
box and its buttons are found through the protocol's accessibility
locator. What the page fetches, writes to its console as an error or
warning, and every violation of its security policy are watched from before
it loads; any error or violation fails the scenario."""

import json

from bidi import Firefox, local_value
from browser import BrowserError
from page import VIOLATIONS, VIEWPORT, lacks, script, without
from webdriver import WebDriverPage

# What the page fetches and keeps, its viewport set as a phone's and its
# pointer a touch screen's, and a list that scrolls sideways. Not
# the keys' places under another layout: a key action names the character
# it types, and Firefox gives one outside a US keyboard no place (its code
# is empty), where a keyboard's has one.
CAPABILITIES = WebDriverPage.CAPABILITIES | {"requests", "viewport", "touch", "sideways-list", "without-builtins"}


# Firefox's zoom of the text alone (its View menu's "Zoom Text Only"): the
# system's text scale, which Firefox applies to the page as a text zoom
# when told to.
# Whether the site's page, not the new tab's blank one, has loaded.
LOADED = '() => location.protocol.startsWith("http") && document.readyState === "complete"'
# The role and name the markup gives each element a selector finds.
MARKUP_ROLES = script("markup_roles")


def _text_zoom(percent):
    return {"ui.textScaleFactor": percent, "browser.display.os-zoom-behavior": 2}


# A touch screen's pointer, as the page's media queries see it: coarse, and
# no hover (the bits of ui.primaryPointerCapabilities: 1 coarse, 2 fine,
# 4 hover).
COARSE_POINTER = {"ui.primaryPointerCapabilities": 1, "ui.allPointerCapabilities": 1}

# The scenarios of a page in a browser, as the Chromium driver's, and its
# own.
SCENARIOS = ["web_scenarios", "firefox_scenarios"]


class FirefoxDriver(WebDriverPage):
    ENGINE = "Firefox"

    def __init__(self, program, desktop):
        super().__init__(program, desktop)
        self.context = None
        self._errors = []
        self._console = []
        self._requests = []
        self._preferences = {}

    def _launch(self, url):
        self.browser = Firefox(self.desktop.program_env(), preferences=self._preferences)
        self.browser.start()
        self.proc = self.browser.proc
        self.version = self.browser.version
        self.browser.call("session.subscribe", events=["log.entryAdded", "network.beforeRequestSent",
                                                       "script.message"])
        self.browser.call("script.addPreloadScript", functionDeclaration=VIOLATIONS,
                          arguments=[{"type": "channel", "value": {"channel": "violations"}}])
        self.context = self.browser.call("browsingContext.getTree")["contexts"][0]["context"]
        self._open_tab(url)

    def _open_tab(self, url, before=None):
        """The page in a new tab in place of the one open, with the script
        `before` run ahead of the page's own. A tab of its own: in the
        window's first tab the address bar keeps the keyboard focus, and
        Enter and Space reach the page's button but do not press it."""
        tab = self.browser.call("browsingContext.create", type="tab")["context"]
        if before:
            self.browser.call("script.addPreloadScript", functionDeclaration="() => { %s }" % before,
                              contexts=[tab])
        self.browser.call("browsingContext.close", context=self.context)
        self.context = tab
        self.set_viewport(*VIEWPORT)
        self.browser.call("browsingContext.navigate", context=self.context, url=url, wait="none")

    def open_without(self, builtin, program=True):
        """Opens the page again in a new tab where its scripts find no
        `builtin` (a dotted name), as in a browser that has not got it;
        waits for the program to run there, or (program False) only for the
        page to load."""
        self._open_tab(self.site.url, before=without(builtin))
        if program:
            self._wait_panel()
        else:
            self.wait_until("the page to load", lambda: self._run(LOADED), 10)
        if not self._run(*lacks(builtin)):
            raise AssertionError("the page finds %s after all" % builtin)

    def open_without_scripts(self):
        """The browser started again with JavaScript turned off in its
        settings (javascript.enabled), for this start alone, the page opened
        in it; waits for the page to load. The protocol's functions still
        run in it."""
        self._quit()
        self._preferences["javascript.enabled"] = False
        try:
            self._launch(self.site.url)
        finally:
            del self._preferences["javascript.enabled"]
        self.wait_until("the page to load", lambda: self._run(LOADED), 10)

    def _relaunch(self, preferences):
        """The browser started again with these preferences too, the page
        opened in it."""
        self._quit()
        self._preferences.update(preferences)
        self._launch(self.site.url)
        self._wait_panel()

    def zoom_text(self, percent):
        """The page opened again with its text alone zoomed to `percent`."""
        self._relaunch(_text_zoom(percent))

    def emulate_coarse_pointer(self):
        """The page opened again under a touch screen's pointer."""
        self._relaunch(COARSE_POINTER)

    def _quit(self):
        if self.browser:
            self.browser.close()
            self.browser = None

    def _run(self, function, *args):
        reply = self.browser.call("script.callFunction", functionDeclaration=function, awaitPromise=True,
                                  arguments=[local_value(a) for a in args], target={"context": self.context})
        if reply.get("type") == "exception":
            raise BrowserError("the function threw: %s" % reply["exceptionDetails"].get("text"))
        return reply["result"].get("value")

    def _perform(self, sources):
        try:
            self.browser.call("input.performActions", context=self.context, actions=sources)
        except BrowserError as e:
            raise AssertionError("Firefox: input actions failed: %s" % e)

    def _page_errors(self):
        for method, params in self.browser.take_events():
            if method == "log.entryAdded":
                text = params.get("text") or ""
                self._console.append(text)
                if params.get("level") in ("error", "warn"):
                    self._errors.append(text)
            elif method == "network.beforeRequestSent" and params.get("context") == self.context:
                # A data: address is the page's own bytes, not a fetch.
                if not params["request"]["url"].startswith("data:"):
                    self._requests.append(params["request"]["url"])
            elif method == "script.message" and params.get("channel") == "violations":
                self._errors.append("a violation of its security policy: %s" % params["data"].get("value"))
        errors, self._errors = self._errors, []
        return errors

    def output(self):
        self._page_errors()
        return "\n".join(self._console)

    def _locate(self, locator):
        found = self.browser.call("browsingContext.locateNodes", context=self.context, locator=locator)["nodes"]
        return [n["sharedId"] for n in found]

    def _accessible(self, selector):
        # The protocol finds elements by their computed role and name but
        # does not tell them: each element is looked for under the role and
        # the name its markup gives it, and must be found there.
        elements = self._locate({"type": "css", "value": selector})
        described = json.loads(self._run(MARKUP_ROLES, selector))
        result = []
        for shared, (role, name) in zip(elements, described):
            found = self._locate({"type": "accessibility", "value": {"role": role, "name": name}})
            result.append((role, name) if shared in found else ("?", "?"))
        return result

    def _elsewhere(self, then):
        other = self.browser.call("browsingContext.create", type="tab")["context"]
        try:
            self.browser.call("browsingContext.activate", context=other)
            saved, self.context = self.context, other
            try:
                then()
            finally:
                self.context = saved
        finally:
            self.browser.call("browsingContext.close", context=other)
            self.browser.call("browsingContext.activate", context=self.context)

    # What only a page has.

    def requests(self):
        """Every address the page has fetched, in order."""
        self._state()
        return list(self._requests)

    def stored(self):
        """What the page keeps in the browser: its cookies and the bytes of
        its storage, as the page's own storage manager estimates them."""
        cookies = self.browser.call("storage.getCookies", partition={"type": "context", "context": self.context})
        usage = self._run("() => navigator.storage.estimate().then(e => e.usage)")
        return {"cookies": cookies["cookies"], "bytes": usage}

    def go_offline(self):
        """Cuts the page off the network, as when the connection goes."""
        self.browser.call("emulation.setNetworkConditions", networkConditions={"type": "offline"},
                          contexts=[self.context])

    def set_viewport(self, width, height, mobile=False, scale=1):
        """The page's viewport in CSS pixels, at that many device pixels to
        one. Firefox for the desktop has no phone's mode: a page whose
        viewport is the device's width, as ours, lays out the same."""
        self.browser.call("browsingContext.setViewport", context=self.context,
                          viewport={"width": width, "height": height}, devicePixelRatio=scale)
        self.wait_until("the page to take the width of %d" % width,
                        lambda: self._run("() => innerWidth") == width, 5)

    def _screenshot_png(self):
        return self.browser.call("browsingContext.captureScreenshot", context=self.context)["data"]


def make(program, desktop):
    return FirefoxDriver(program, desktop)
