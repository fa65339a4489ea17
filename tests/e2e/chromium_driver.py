"""Driver for the program in Debian's Chromium, headless, over the DevTools
protocol (devtools.py); run.py knows it as "web" too, the name of its ctest
tests (e2e_web_*). The site is served from 127.0.0.1 as any static file
server would; input is the protocol's real mouse and key events. The page
is read as every browser's is (page.PageDriver: one function run in it),
and what assistive technology is told from the browser's full
accessibility tree: the roles and names of the list, the button, the box
and its buttons, the box's description, what the list and the box hold,
and the page behind a modal box left out. A listener for the page's security policy's violations runs in
the page from before it loads: any violation fails the scenario, as an
error the page reports does; so does a note of what the page had painted
when it registered its service worker (painted_at_registration)."""

import contextlib
import json

from browser import BrowserError
from devtools import Browser
from driver import Rect
from page import (BUTTON, LIST, MODIFIERS, VIEWPORT, VIOLATIONS as LISTENER, PageDriver, auto_repeat, combination,
                  lacks, let_go, script, without)

# Where else on the server the site is, as in folders of an existing site:
# two copies, as a school may keep the release in use and the next one.
SUB_PATHS = ("school/fibreid/", "school/next/fibreid/")
# How long the server lets the browser keep what it sends: a host that does
# shows whether the site's own fetches go past the browser's HTTP cache.
CACHE_SECONDS = 600

# Tells the driver, through a binding, of each violation of the page's
# security policy.
VIOLATIONS = "(%s)(fibreViolation);" % LISTENER

# Notes the page's paint timings as they are when it registers its service
# worker (js/registered.js).
REGISTERED = "(%s)();" % script("registered")
# What axe-core finds in the page against the WCAG tags given.
AXE_VIOLATIONS = script("axe_violations")
AXE_TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa"]
# What a function run in the page holds of it (its global object) until it
# has run.
RUN_GROUP = "fibre-run"

# The scenarios of every browser's page, and its own: what Chromium's
# DevTools protocol shows of the page as an app and of its styles.
SCENARIOS = ["web_scenarios", "chromium_scenarios"]
# What every page has (PageDriver's), what the page fetches and keeps, its
# viewport set as a phone's and its pointer a touch screen's, its list
# scrolled sideways, and a built-in taken away; a key event names its key's
# place as well as what it types, and repeats as a keyboard's.
CAPABILITIES = PageDriver.CAPABILITIES | {"requests", "viewport", "touch", "sideways-list", "without-builtins",
                                          "key-places"}


# The roles of Chromium's tree that only hold what is read: a plain box and
# a paragraph.
CONTAINERS = {"none", "generic", "paragraph"}


class _Node:
    def __init__(self, raw, tree):
        self.tree = tree
        self.id = raw["nodeId"]
        self.ignored = raw.get("ignored", False)
        self.role = raw.get("role", {}).get("value")
        self.name = raw.get("name", {}).get("value") or ""
        self.description = raw.get("description", {}).get("value") or ""
        self.props = {p["name"]: p["value"].get("value") for p in raw.get("properties", [])}
        self.dom = raw.get("backendDOMNodeId")
        self.child_ids = raw.get("childIds", [])
        self.parent_id = raw.get("parentId")

    def children(self):
        return [self.tree[c] for c in self.child_ids if c in self.tree]

    def walk(self):
        yield self
        for c in self.children():
            yield from c.walk()



class ChromiumDriver(PageDriver):
    CAPABILITIES = CAPABILITIES
    ENGINE = "Chromium"
    SITE = {"under": SUB_PATHS, "cache_seconds": CACHE_SECONDS}

    def __init__(self, program, desktop):
        super().__init__(program, desktop)
        self.page = None
        self.requests_made = []
        self.documents = 0  # documents the tab has shown: each navigation it committed
        self.loaded = False  # whether the last of them has loaded
        self.console = []  # what the page wrote to the console: the program's stdout and stderr
        self.expected = []  # warnings the scenario expects, by a part of their text

    # What a PageDriver's subclass gives.

    def _launch(self, url):
        self.browser = Browser()
        self.browser.start()
        self.proc = self.browser.proc
        self._open(url)

    def _quit(self):
        if self.browser:
            self.browser.close()
            self.browser = None

    def _run(self, function, *args, timeout=None):
        # The protocol calls a function with arguments on an object of the
        # page (or in a context known by a number, which a new document
        # replaces): on the global object of the document that shows, looked
        # up for each call.
        page = self.page.call("Runtime.evaluate", expression="globalThis", objectGroup=RUN_GROUP)["result"]
        try:
            got = self.page.call("Runtime.callFunctionOn", functionDeclaration=function, objectId=page["objectId"],
                                 arguments=[{"value": a} for a in args], returnByValue=True, awaitPromise=True,
                                 timeout=timeout)
        finally:
            self.page.call("Runtime.releaseObjectGroup", objectGroup=RUN_GROUP)
        if "exceptionDetails" in got:
            raise BrowserError("the function threw: %s" % got["exceptionDetails"].get("text"))
        return got["result"].get("value")

    def _select(self, selector):
        document = self.page.call("DOM.getDocument", depth=0)["root"]["nodeId"]
        return self.page.call("DOM.querySelectorAll", nodeId=document, selector=selector)["nodeIds"]

    def _ax_node(self, node):
        return _Node(self.page.call("Accessibility.getPartialAXTree", nodeId=node, fetchRelatives=False)["nodes"][0], {})

    def _accessible(self, selector):
        # What the browser's accessibility tree has for each element: an
        # element that the tree leaves out (behind a modal box) has no role.
        found = []
        for node in self._select(selector):
            n = self._ax_node(node)
            found.append((None if n.ignored else n.role, n.name))
        return found

    def _accessible_content(self, selector):
        tree = self._tree()

        def read(n, top=False):
            inside = [x for c in n.children() for x in read(c)]
            if n.ignored or (n.role in CONTAINERS and not n.name and not top):
                return inside
            if n.role == "StaticText":
                return [("text", n.name)]
            return [(n.role, n.name)] + (inside if top or not n.name else [])
        found = [tree.get(self._ax_node(node).id) for node in self._select(selector)]
        return [read(n, top=True) if n and not n.ignored else None for n in found]

    def _accessible_description(self, selector):
        return [self._ax_node(node).description for node in self._select(selector)]

    def _accessible_shortcuts(self, selector):
        return [self._ax_node(node).props.get("keyshortcuts") for node in self._select(selector)]

    def _page_hidden(self):
        # Behind a modal box the panel's controls are out of the tree.
        return all(role is None for role, _ in self._accessible(LIST + ", " + BUTTON))

    def _page_errors(self):
        # Each is raised as it is read.
        self._events()
        return []

    def _screenshot_png(self):
        return self.page.call("Page.captureScreenshot", format="png")["data"]

    def open_without(self, builtin, program=True):
        """Opens the page again in a new tab where its scripts find no
        `builtin` (a dotted name), as in a browser that has not got it;
        waits for the program to run there, or (program False) only for the
        page to load."""
        url = self._page_url()
        self.browser.call("Target.closeTarget", targetId=self.page.target)
        self._open(url, before=without(builtin), program=program)
        if not self._run(*lacks(builtin)):
            raise AssertionError("the page finds %s after all" % builtin)

    def open_without_scripts(self):
        """Opens the page again in a new tab whose scripts do not run, as
        with JavaScript turned off in the browser's settings; waits for the
        page to load."""
        url = self._page_url()
        self.browser.call("Target.closeTarget", targetId=self.page.target)
        self._open(url, program=False, scripts=False)

    def _open(self, url, before=None, program=True, scripts=True):
        """A new tab at url, with the script `before` run ahead of the
        page's own; the panel shows in it with its list focused (program
        False: the page has loaded). With scripts False the page's own do
        not run; what the driver runs in it still does."""
        self.workers_seen = {}
        self.document_from_worker = None
        try:
            self.page = self.browser.new_page()
            for domain in ("Page", "Network", "Accessibility", "DOM", "Runtime", "ServiceWorker"):
                self.page.call(domain + ".enable")
            self.page.call("Runtime.addBinding", name="fibreViolation")
            self.page.call("Page.addScriptToEvaluateOnNewDocument", source=VIOLATIONS)
            self.page.call("Page.addScriptToEvaluateOnNewDocument", source=REGISTERED)
            if before:
                self.page.call("Page.addScriptToEvaluateOnNewDocument", source=before)
            # A headless page has no window to be the active one; this lets
            # it keep the keyboard focus as a page in front would.
            self.page.call("Emulation.setFocusEmulationEnabled", enabled=True)
            if not scripts:
                self.page.call("Emulation.setScriptExecutionDisabled", value=True)
            self.set_viewport(*VIEWPORT)
            self._load("Page.navigate", url=url)
        except BrowserError as e:
            raise AssertionError("the browser did not open the page: %s" % e)
        if program:
            self._wait_panel()

    def _load(self, method, **params):
        """Opens or reloads the page and waits for the new document's load:
        the protocol answers before that, and a function run in the page
        meanwhile runs in the document going or in none."""
        self._events()
        shown = self.documents
        self.page.call(method, **params)

        def loaded():
            self.page.call("Page.getFrameTree")  # a round trip, to read the events that came
            self._events()
            return self.documents > shown and self.loaded
        self.wait_until("the page to load", loaded, 10)

    def running(self):
        return self.browser is not None and self.browser.alive() and not self._crashed()

    def _crashed(self):
        return any(m in ("Inspector.targetCrashed", "Target.targetCrashed") for m, _ in self._events())

    def _events(self):
        """What the page reported since the last look. Requests it made are
        kept; an error it threw or reported fails the scenario."""
        got = self.page.events() if self.page else []
        for method, params in got:
            if method == "Network.requestWillBeSent":
                self.requests_made.append(params["request"]["url"])
            elif method == "Network.responseReceived" and params["type"] == "Document":
                response = params["response"]
                self.document_from_worker = (response.get("fromServiceWorker", False)
                                             and response.get("serviceWorkerResponseSource") == "cache-storage")
            elif method == "Page.frameNavigated" and not params["frame"].get("parentId"):
                self.documents += 1
                self.loaded = False
            elif method == "ServiceWorker.workerVersionUpdated":
                for v in params["versions"]:
                    self.workers_seen[v["versionId"]] = v
            elif method == "Page.loadEventFired":
                self.loaded = True
            elif method == "Runtime.bindingCalled" and params["name"] == "fibreViolation":
                raise AssertionError("the page broke its security policy: %s" % params["payload"])
            elif method == "Runtime.exceptionThrown":
                details = params["exceptionDetails"]
                raise AssertionError("the page threw: %s" % (details.get("exception", {}).get("description")
                                                            or details.get("text")))
            elif method == "Runtime.consoleAPICalled":
                text = " ".join(str(a.get("value", a.get("description"))) for a in params["args"])
                self.console.append(text)
                if params.get("type") == "warning" and any(e in text for e in self.expected):
                    continue
                if params.get("type") in ("error", "warning"):
                    raise AssertionError("the page reported: %s" % text)
        return got

    # Reading the page.

    def _tree(self):
        raw = self.page.call("Accessibility.getFullAXTree")["nodes"]
        tree = {}
        for r in raw:
            n = _Node(r, tree)
            tree[n.id] = n
        self._events()
        return tree

    def _root(self, tree=None):
        tree = tree or self._tree()
        return next(n for n in tree.values() if n.role == "RootWebArea")

    # Acting.

    def _mouse(self, type_, x, y, clicks=0):
        self.page.call("Input.dispatchMouseEvent", type=type_, x=x, y=y, button="left" if clicks else "none",
                       clickCount=clicks, buttons=1 if type_ == "mousePressed" else 0)

    def click_at(self, x, y, double=False):
        self._mouse("mouseMoved", x, y)
        for clicks in ((1, 2) if double else (1,)):
            self._mouse("mousePressed", x, y, clicks)
            self._mouse("mouseReleased", x, y, clicks)

    @staticmethod
    def _key_event(keysym):
        mods, k = combination(keysym)
        if "shift" in mods and k.text.isalpha():
            # A letter with Shift is its capital, as a keyboard gives it
            # (the protocol sends the key and text it is given).
            k = k._replace(key=k.key.upper(), text=k.text.upper())
        modifiers = sum(MODIFIERS[m][0] for m in mods)
        text = "" if set(mods) - {"shift"} else k.text
        return dict(key=k.key, code=k.code, windowsVirtualKeyCode=k.vk, nativeVirtualKeyCode=k.vk,
                    modifiers=modifiers), text

    def _key_down(self, keysym, repeat=False, page=None):
        event, text = self._key_event(keysym)
        if text:
            event.update(type="keyDown", text=text)
        else:
            event.update(type="rawKeyDown")
        (page or self.page).call("Input.dispatchKeyEvent", autoRepeat=repeat, **event)

    def _key_up(self, keysym, page=None):
        event, _ = self._key_event(keysym)
        (page or self.page).call("Input.dispatchKeyEvent", type="keyUp", **event)

    def key(self, keysym):
        self._key_down(keysym)
        self._key_up(keysym)

    def hold_key(self, keysym, seconds, release=None):
        # DevTools sends a combination as the key's events with the
        # modifiers' bits; a modifier let go first comes up on its own.
        self._key_down(keysym)
        auto_repeat(seconds, lambda: self._key_down(keysym, repeat=True))
        name = keysym.split("+")[-1]
        let_go(keysym, release, lambda each, mods: self._key_up("+".join(mods + [each])),
               lambda mods: self._key_down("+".join(mods + [name]), repeat=True))

    @contextlib.contextmanager
    def keyboard_layouts(self, layouts):
        # The page sees no desktop's layout: each key event names its key
        # and its place (KEYS) as a browser under that layout gives them.
        yield

    def release_key_elsewhere(self, keysym, leads_to=None):
        # Another tab takes the focus while the key is down; the key comes
        # up there, and the page's tab is brought back. The page's focus
        # emulation, which keeps it focused whatever tab is in front, is off
        # meanwhile, so that the page loses the focus as a tab left does.
        self._key_down(keysym)
        self._wait_focus_after(keysym, leads_to)
        self.page.call("Emulation.setFocusEmulationEnabled", enabled=False)
        other = self.browser.new_page()
        other.call("Page.bringToFront")
        self._key_up(keysym, page=other)
        self.browser.call("Target.closeTarget", targetId=other.target)
        self.page.call("Page.bringToFront")
        self.page.call("Emulation.setFocusEmulationEnabled", enabled=True)

    def output(self):
        self._events()
        return "\n".join(self.console)

    # What only a page has.

    def requests(self):
        """Every address the page has fetched, in order."""
        self._events()
        return list(self.requests_made)

    def stored(self):
        """What the page keeps in the browser: its cookies and the bytes of
        its storage (local and session storage, databases, caches)."""
        cookies = self.page.call("Network.getCookies", urls=[self.site.url])["cookies"]
        usage = self.page.call("Storage.getUsageAndQuota", origin=self.site.url.rstrip("/"))["usage"]
        return {"cookies": cookies, "bytes": usage}

    def go_offline(self):
        """Cuts the page off the network, as when the connection goes."""
        self.page.call("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1,
                       uploadThroughput=-1)

    # The page as an app.

    def site_under(self, copy=0):
        """The address of a copy of the site in a sub-folder of the server:
        the first, or the second (1)."""
        return self.site.url + SUB_PATHS[copy]

    def open(self, url=None, new_user=False):
        """Opens the app again at url (by default where it is open) in a new
        tab, as its user does after closing it: the tab it was in closes
        first, and the browser is let finish with its workers, so that a
        new release that waited for the old one's pages to close takes
        over. As a new user: in a new browser with a profile of its own."""
        url = url or self._page_url()
        if new_user:
            self.browser.close()
            self._launch(url)
            return
        self.browser.call("Target.closeTarget", targetId=self.page.target)
        self.page = None
        blank = self.browser.new_page()
        blank.call("ServiceWorker.enable")
        seen = {}

        def settled():
            for method, params in blank.events():
                if method == "ServiceWorker.workerVersionUpdated":
                    seen.update((v["versionId"], v["status"]) for v in params["versions"])
            blank.call("Page.getFrameTree")  # a round trip, to read the events that came
            return not any(status in ("installed", "activating") for status in seen.values())
        self.wait_until("the browser's workers of the site to settle", settled, 10)
        self.browser.call("Target.closeTarget", targetId=blank.target)
        self._open(url)

    def expect_warning(self, text):
        """A console warning with this text in it is what the scenario
        expects, no fault of the page."""
        self.expected.append(text)

    def _page_url(self):
        return self.page.call("Page.getNavigationHistory")["entries"][-1]["url"]

    def reload(self):
        """Reloads the page, as its user does."""
        self._load("Page.reload")
        self._wait_panel()

    def served(self):
        """The paths the server was asked for since it started, in order."""
        return list(self.site.served)

    def forget_http_cache(self):
        """Empties the browser's HTTP cache, as when what the server let it
        keep has long expired: only the site's worker has its files then."""
        self.page.call("Network.clearBrowserCache")

    def stop_server(self):
        """Stops the file server: nothing more comes from the network."""
        self.site.close()

    def deploy(self, folder, copy=None):
        """The server serves this folder from now on, as a new release: at
        every address, or only as that copy in a sub-folder (site_under)."""
        if copy is None:
            self.site.folder = folder
        else:
            self.site.folders[SUB_PATHS[copy]] = folder

    def installability_errors(self):
        """What Chromium finds keeps the page from being installed as an app."""
        return [e["errorId"] for e in self.page.call("Page.getInstallabilityErrors")["installabilityErrors"]]

    def workers(self):
        """The service workers the browser has for the site, as it last
        reported them: script and status (installing, installed: waiting,
        activated...)."""
        self.page.call("Page.getFrameTree")  # a round trip, to read the events that came
        self._events()
        return [{"script": v["scriptURL"], "status": v["status"]}
                for v in self.workers_seen.values() if v["status"] != "redundant"]

    def painted_at_registration(self):
        """The paint timings the page had when it registered its service
        worker (first-paint, first-contentful-paint), None before it did."""
        got = self.page.call("Runtime.evaluate", expression="globalThis.fibrePaintedAtRegistration",
                             returnByValue=True)["result"]
        return got.get("value")

    def page_from_worker(self):
        """Whether the page shown came from the site's service worker, out
        of the files it keeps (its cache storage, not fetched on through the
        browser's HTTP cache or the network): the worker controls it."""
        self._events()
        return self.document_from_worker

    def cache_names(self):
        """The names of the caches the site keeps in the browser."""
        key = self.site.url
        return sorted(c["cacheName"] for c in self.page.call("CacheStorage.requestCacheNames", storageKey=key)["caches"])

    def source(self):
        """The page's document as the browser has it."""
        root = self.page.call("DOM.getDocument", depth=0)["root"]
        return self.page.call("DOM.getOuterHTML", nodeId=root["nodeId"])["outerHTML"]

    def emulate_media(self, scheme=None, forced=False):
        """The system's colour scheme as the page sees it ("light", "dark"
        or None: the browser's own), and its forced colours (high contrast)."""
        self.page.call("Emulation.setEmulatedMedia", features=[
            {"name": "prefers-color-scheme", "value": scheme or ""},
            {"name": "forced-colors", "value": "active" if forced else ""}])

    def styles(self, properties):
        """Every laid-out element and text of the page, in document order:
        {"node", "parent" (DOM indexes), "name" (tag, or "#text"), "class",
        "text" (a text's own), "bounds", "focused", "style": {property:
        computed value}}; a text has its element's style."""
        snap = self.page.call("DOMSnapshot.captureSnapshot", computedStyles=list(properties), includeDOMRects=True)
        self._events()
        doc, strings = snap["documents"][0], snap["strings"]
        nodes, layout = doc["nodes"], doc["layout"]
        text = lambda i: strings[i] if i >= 0 else ""
        classes = {}
        for i, attrs in enumerate(nodes["attributes"]):
            for k in range(0, len(attrs), 2):
                if text(attrs[k]) == "class":
                    classes[i] = text(attrs[k + 1])
        focused = self._focused_dom()
        found, style_of = [], {}
        for k, i in enumerate(layout["nodeIndex"]):
            kind, parent = nodes["nodeType"][i], nodes["parentIndex"][i]
            style = dict(zip(properties, (text(v) for v in layout["styles"][k])))
            style_of[i] = style if style or kind != 3 else style_of.get(parent, {})
            found.append({"node": i, "parent": parent, "name": text(nodes["nodeName"][i]).lower(),
                          "class": classes.get(i, ""), "text": text(nodes["nodeValue"][i]) if kind == 3 else "",
                          "bounds": Rect(*[round(v) for v in layout["bounds"][k]]),
                          "focused": nodes["backendNodeId"][i] == focused, "style": style_of[i]})
        return found

    def _focused_dom(self):
        for n in self._root().walk():
            if n.props.get("focused") and n.role != "RootWebArea":
                return n.dom
        return None

    def emulate_coarse_pointer(self):
        """A touch screen's pointer from now on, as the page's media queries
        see it (pointer: coarse)."""
        self.page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)

    def axe(self, engine, best_practice=False):
        """What axe-core (the engine's script, put into the page) finds
        against WCAG 2.2 A and AA, and its best practices too when asked: a
        list of (rule, impact, [element]) ."""
        with open(engine, encoding="utf-8") as f:
            self.page.call("Runtime.evaluate", expression=f.read(), returnByValue=True)
        try:
            return [tuple(v) for v in self._run(AXE_VIOLATIONS, AXE_TAGS + ["best-practice"] * best_practice, timeout=60)]
        except BrowserError as e:
            raise AssertionError("axe-core failed in the page: %s" % e)

    def set_viewport(self, width, height, mobile=False, scale=1):
        """The page's viewport in CSS pixels, as a phone's when mobile."""
        self.page.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                       deviceScaleFactor=scale, mobile=mobile)
        self.wait_until("the page to take the width of %d" % width,
                        lambda: self.page.call("Page.getLayoutMetrics")["cssLayoutViewport"]["clientWidth"] == width, 5)


def make(program, desktop):
    return ChromiumDriver(program, desktop)
