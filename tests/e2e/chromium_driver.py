"""Driver for the program in Debian's Chromium, headless, over the DevTools
protocol (devtools.py); run.py knows it as "web" too, the name of its ctest
tests (e2e_web_*). The site is served from 127.0.0.1 as any static file
server would; input is the protocol's real mouse and key events, and state
is read from the browser's full accessibility tree, with geometry from its
layout snapshot. Code runs in the page only where nothing else tells: a
listener for the page's security policy's violations, any of which fails
the scenario, as an error the page reports does; what the page had painted
when it registered its service worker (painted_at_registration); whether
the page finds a built-in (open_without); axe-core (axe); the reader's text
spacing put on the page and what of its text is cut off (space_text,
text_fits), and the box's targets (box_targets).

Behind a modal box the accessibility tree hides the page, as it should;
what the list shows is then read from the layout snapshot."""

import base64
import contextlib
import json

from browser import BrowserError, Site
from devtools import Browser
from driver import BoxState, ButtonState, ListState, Rect, Screen, WindowState
from page import (BOX_ROLES, BOX_TARGETS, MODIFIERS, TEXT_FITS, TEXT_SPACING, VIEWPORT, VIOLATIONS as LISTENER, InPage,
                  auto_repeat, combination, lacks, let_go, without)

# Where else on the server the site is, as in folders of an existing site:
# two copies, as a school may keep the release in use and the next one.
SUB_PATHS = ("school/fibreid/", "school/next/fibreid/")
# How long the server lets the browser keep what it sends: a host that does
# shows whether the site's own fetches go past the browser's HTTP cache.
CACHE_SECONDS = 600

# Tells the driver, through a binding, of each violation of the page's
# security policy.
VIOLATIONS = "(%s)(fibreViolation);" % LISTENER

# Notes the page's paint timings (first-paint...) as they are when it
# registers its service worker. A browser's own error page has no workers.
REGISTERED = """(() => {
  if (!globalThis.ServiceWorkerContainer) return;
  const register = ServiceWorkerContainer.prototype.register;
  ServiceWorkerContainer.prototype.register = function (...args) {
    globalThis.fibrePaintedAtRegistration = performance.getEntriesByType("paint").map(e => e.name);
    return register.apply(this, args);
  };
})();"""

# A panel in a page: no window manager's frame, and no process of its own
# that would end with an exit code; what a page alone has, its viewport set
# as a phone's and its pointer a touch screen's, and what Chromium's DevTools protocol shows of it as an app
# and of its styles. Its box takes its access keys alone too, as a Windows
# box does; a key event names its key's place as well as what it types.
# The scenarios of every browser's page, and its own.
SCENARIOS = ["web_scenarios", "chromium_scenarios"]
CAPABILITIES = frozenset({"requests", "viewport", "touch", "sideways-list", "bare-access-keys", "key-places",
                          "accessible-names", "without-builtins", "held-in-a-box"})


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

    def find(self, *roles):
        return [n for n in self.walk() if n.role in roles and not n.ignored]


class _Layout:
    """Boxes of the laid-out elements by DOM node, in CSS pixels of the page:
    bounds (border box, transforms applied), client (clientLeft/Top/Width/
    Height) and scroll (scrollLeft/Top/Width/Height); and each option's
    text and selection."""

    def __init__(self, snap):
        doc = snap["documents"][0]
        strings = snap["strings"]
        nodes, layout = doc["nodes"], doc["layout"]
        ids = nodes["backendNodeId"]
        self.boxes = {}
        def rect(values):  # inline boxes have no client or scroll rectangle
            return Rect(*[round(v) for v in values]) if values else None
        for k, index in enumerate(layout["nodeIndex"]):
            self.boxes[ids[index]] = (rect(layout["bounds"][k]), rect(layout["clientRects"][k]),
                                      rect(layout["scrollRects"][k]))
        names = [strings[i] if i >= 0 else "" for i in nodes["nodeName"]]
        selected = set(nodes.get("optionSelected", {}).get("index", []))
        self.options = []  # (the <select>, the option, its text, selected), in order
        text_of = {}
        for i, parent in enumerate(nodes["parentIndex"]):
            if nodes["nodeType"][i] == 3 and parent >= 0:
                text_of[parent] = text_of.get(parent, "") + strings[nodes["nodeValue"][i]]
        for i, name in enumerate(names):
            if name == "OPTION":
                self.options.append((ids[nodes["parentIndex"][i]], ids[i], text_of.get(i, ""), i in selected))

    def lines(self, select):
        """(text, selected, border box) of each line of the list."""
        return [(text, sel, self.boxes[o][0]) for owner, o, text, sel in self.options if owner == select]


class ChromiumDriver(InPage):
    CAPABILITIES = CAPABILITIES

    def __init__(self, program, desktop):
        self.site_dir = program
        self.desktop = desktop
        self.site = None
        self.browser = None
        self.page = None
        self.proc = None
        self.requests_made = []
        self.documents = 0  # documents the tab has shown: each navigation it committed
        self.console = []  # what the page wrote to the console: the program's stdout and stderr

    # Start and stop.

    def start(self, args=(), env=None, cwd=None, screen=Screen()):
        # A CSS pixel is a 96th of an inch on any screen: the browser scales
        # the page itself, and the program has no resolution to follow.
        if screen != Screen():
            raise AssertionError("web: a page has no desktop resolution of its own (asked for %s)" % screen)
        self.site = Site(self.site_dir, under=SUB_PATHS, cache_seconds=CACHE_SECONDS)
        self.browser = Browser()
        self.browser.start()
        self.proc = self.browser.proc
        self._open(self.site.url)

    def open_without(self, builtin):
        """Opens the page again in a new tab where its scripts find no
        `builtin` (a dotted name), as in a browser that has not got it."""
        url = self._page_url()
        self.browser.call("Target.closeTarget", targetId=self.page.target)
        self._open(url, before=without(builtin))
        if not self.page.call("Runtime.evaluate", expression="(%s)()" % lacks(builtin))["result"]["value"]:
            raise AssertionError("the page finds %s after all" % builtin)

    def _open(self, url, before=None):
        """A new tab at url, with the script `before` run ahead of the
        page's own; the panel shows in it with its list focused."""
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
            self.set_viewport(*VIEWPORT)
            self.page.call("Page.navigate", url=url)
        except BrowserError as e:
            raise AssertionError("the browser did not open the page: %s" % e)
        self._wait_panel()

    def _wait_panel(self):
        self._parts = None
        self.wait_until("the panel Form1 to show with its list focused",
                        lambda: self._panel() is not None and self.focused() == "list", 10)
        self._panel_parts()

    def stop(self):
        if self.browser:
            self.browser.close()
            self.browser = None
        if self.site:
            self.site.close()
            self.site = None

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
            elif method == "ServiceWorker.workerVersionUpdated":
                for v in params["versions"]:
                    self.workers_seen[v["versionId"]] = v
            elif method == "Runtime.bindingCalled" and params["name"] == "fibreViolation":
                raise AssertionError("the page broke its security policy: %s" % params["payload"])
            elif method == "Runtime.exceptionThrown":
                details = params["exceptionDetails"]
                raise AssertionError("the page threw: %s" % (details.get("exception", {}).get("description")
                                                            or details.get("text")))
            elif method == "Runtime.consoleAPICalled":
                text = " ".join(str(a.get("value", a.get("description"))) for a in params["args"])
                self.console.append(text)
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

    def _layout(self):
        return _Layout(self.page.call("DOMSnapshot.captureSnapshot", computedStyles=[], includeDOMRects=True))

    def _panel(self, root=None):
        found = (root or self._root()).find("region")
        return found[0] if found else None

    def _boxes(self, root=None):
        return (root or self._root()).find(*BOX_ROLES)

    def _panel_parts(self):
        """The DOM ids of the panel, its client area, its list and its
        button. The page keeps them while a modal box hides them from the
        accessibility tree, so they are remembered from the first look."""
        if getattr(self, "_parts", None) is None:
            panel = self._panel()
            if panel is None:
                raise AssertionError("no panel in the page")
            lists, buttons = panel.find("listbox"), panel.find("button")
            if len(lists) != 1 or len(buttons) != 1:
                raise AssertionError("the panel has %d lists and %d buttons" % (len(lists), len(buttons)))
            # The client area holds the controls.
            client = panel.tree[lists[0].parent_id].dom
            self._parts = (panel.dom, client, lists[0].dom, buttons[0].dom)
        return self._parts

    def _rect_in_client(self, layout, dom):
        _, client, _, _ = self._panel_parts()
        c, r = layout.boxes[client][0], layout.boxes[dom][0]
        return Rect(r.x - c.x, r.y - c.y, r.w, r.h)

    def main_window(self):
        root = self._root()
        panel_dom, client, _, _ = self._panel_parts()
        layout = self._layout()
        bounds, inner, _ = layout.boxes[client]
        # Scroll bars would take their room from the client area.
        scrollbars = bounds.w - 2 * inner.x > inner.w or bounds.h - 2 * inner.y > inner.h
        # The page's title, which must be the panel's caption too (behind a
        # modal box the panel is out of the tree).
        panel = self._panel(root)
        if panel is not None and panel.name != root.name:
            raise AssertionError("the panel's caption %r is not the page's title %r" % (panel.name, root.name))
        return WindowState(title=root.name, outer=layout.boxes[panel_dom][0], client=bounds,
                           resizable=False, has_minimize=False, has_maximize=False,
                           enabled=not self._boxes(root), scrollbars=scrollbars)

    def list_box(self):
        _, _, list_dom, _ = self._panel_parts()
        layout = self._layout()
        bounds, client, _ = layout.boxes[list_dom]
        panel = self._panel()
        name = ""
        if panel is not None:
            lst = panel.find("listbox")[0]
            name = lst.name
            options = lst.find("option")
            lines = [o.name for o in options]
            chosen = [i for i, o in enumerate(options) if o.props.get("selected")]
        else:
            shown = layout.lines(list_dom)
            lines = [text for text, _, _ in shown]
            chosen = [i for i, (_, sel, _) in enumerate(shown) if sel]
        # A scroll bar takes its room from the client area, inside the border.
        inner = Rect(bounds.x + client.x, bounds.y + client.y, client.w, client.h)
        vscroll = bounds.w - 2 * client.x - client.w > 0
        hscroll = bounds.h - 2 * client.y - client.h > 0
        top = sum(1 for _, _, box in layout.lines(list_dom) if box.y + box.h <= inner.y)
        return ListState(rect=self._rect_in_client(layout, list_dom), lines=lines,
                         selected=chosen[0] if chosen else None, vscroll=vscroll, hscroll=hscroll, top=top,
                         name=name)

    def status_message(self):
        """The text of the panel's status region, which assistive technology
        speaks as it changes; None when the panel has none (or a box hides
        the panel)."""
        panel = self._panel()
        found = panel.find("status") if panel is not None else []
        if not found:
            return None
        return "".join(n.name for n in found[0].walk() if n.role == "StaticText")

    def button(self):
        _, _, _, button_dom = self._panel_parts()
        layout = self._layout()
        panel = self._panel()
        caption = panel.find("button")[0].name if panel is not None else None
        return ButtonState(rect=self._rect_in_client(layout, button_dom), caption=caption)

    def focused(self):
        root = self._root()
        for n in root.walk():
            if not n.props.get("focused") or n.role == "RootWebArea":
                continue
            for box in self._boxes(root):
                if n in list(box.walk()):
                    return "box:" + n.name
            if n.role in ("listbox", "option"):
                return "list"
            if n.role == "button":
                return "button"
            return "other"
        return "other"

    def box(self, timeout=5.0):
        def read():
            root = self._root()
            box = self._only_box(self._boxes(root))
            return None if box is None else (root, box)
        root, b = self.wait_until("a question box", read, timeout)
        buttons, _ = self._box_buttons(b)
        focused = [x.name for x in buttons if x.props.get("focused")]
        keys = []
        for x in buttons:
            shortcut = x.props.get("keyshortcuts") or ""
            keys.append(shortcut.split("+")[-1].lower() if shortcut else "")
        # The page behind a modal box is out of the tree: only the box is left.
        page_hidden = self._panel(root) is None
        return BoxState(title=b.name, text=b.description, buttons=[x.name for x in buttons], access_keys=keys,
                        default=focused[0] if len(focused) == 1 else None, has_icon=any(i.name == "Question" for i in b.find("image")),
                        modal_to_main=bool(b.props.get("modal")) and page_hidden, description=b.description)

    def _box_buttons(self, box):
        """The box's own buttons, in order, and those of its caption bar
        (its close button): the caption's are the ones above its text."""
        layout = self._layout()
        text = box.find("paragraph")
        top = layout.boxes[text[0].dom][0].y if text else 0
        own, caption = [], []
        for b in box.find("button"):
            (caption if layout.boxes[b.dom][0].y < top else own).append(b)
        return own, caption

    def _open_boxes(self):
        return self._boxes()

    def _box_text(self, box):
        return box.description

    def window_count(self):
        root = self._root()
        return (self._panel(root) is not None or bool(self._boxes(root))) + len(self._boxes(root))

    # Acting.

    def _mouse(self, type_, x, y, clicks=0):
        self.page.call("Input.dispatchMouseEvent", type=type_, x=x, y=y, button="left" if clicks else "none",
                       clickCount=clicks, buttons=1 if type_ == "mousePressed" else 0)

    def click_at(self, x, y, double=False):
        self._mouse("mouseMoved", x, y)
        for clicks in ((1, 2) if double else (1,)):
            self._mouse("mousePressed", x, y, clicks)
            self._mouse("mouseReleased", x, y, clicks)

    def _centre(self, r):
        return r.x + r.w / 2, r.y + r.h / 2

    def click_button(self):
        _, _, _, button_dom = self._panel_parts()
        self.click_at(*self._centre(self._layout().boxes[button_dom][0]))

    def click_list_line(self, index, double=False):
        _, _, list_dom, _ = self._panel_parts()
        layout = self._layout()
        bounds, client, _ = layout.boxes[list_dom]
        lines = layout.lines(list_dom)
        if not 0 <= index < len(lines):
            raise AssertionError("no line %d in a list of %d" % (index, len(lines)))
        x, y = self._centre(lines[index][2])
        if not bounds.y + client.y <= y < bounds.y + client.y + client.h:
            raise AssertionError("line %d is not in view" % index)
        self.click_at(x, y, double)

    @staticmethod
    def _key_event(keysym):
        mods, k = combination(keysym)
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

    def release_key_elsewhere(self, keysym):
        # Another tab takes the focus while the key is down; the key comes
        # up there, and the page's tab is brought back.
        self._key_down(keysym)
        other = self.browser.new_page()
        other.call("Page.bringToFront")
        self._key_up(keysym, page=other)
        self.browser.call("Target.closeTarget", targetId=other.target)
        self.page.call("Page.bringToFront")

    def click_in(self, where, fx, fy, double=False):
        if where == "main":
            r = self._layout().boxes[self._panel_parts()[1]][0]
        else:
            r = self.box_bounds()
        self.click_at(r.x + r.w * fx, r.y + r.h * fy, double)

    def _box_button_point(self, box, caption, in_frame=False):
        own, frame = self._box_buttons(box)
        b = next((x for x in (frame if in_frame else own) if x.name == caption), None)
        return None if b is None else self._centre(self._layout().boxes[b.dom][0])

    def _box_gone(self, box):
        # The next box may open at once: the answered one is the one that went.
        return all(b.dom != box.dom for b in self._boxes())

    def output(self):
        self._events()
        return "\n".join(self.console)

    # What only a page has.

    def site_url(self):
        """The address the site is served from, ending in '/'."""
        return self.site.url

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
            self.browser = Browser()
            self.browser.start()
            self.proc = self.browser.proc
            self._open(url)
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

    def _page_url(self):
        return self.page.call("Page.getNavigationHistory")["entries"][-1]["url"]

    def reload(self):
        """Reloads the page, as its user does, and waits for the panel in
        the new document, not the one before it."""
        self._events()
        shown = self.documents
        self.page.call("Page.reload")

        def reloaded():
            self.page.call("Page.getFrameTree")  # a round trip, to read the events that came
            self._events()
            return self.documents > shown
        self.wait_until("the page to reload", reloaded, 10)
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

    def _evaluate(self, function):
        """What a function of no arguments run in the page returns."""
        got = self.page.call("Runtime.evaluate", expression="(%s)()" % function, returnByValue=True)
        if "exceptionDetails" in got:
            raise AssertionError("a function failed in the page: %s" % got["exceptionDetails"].get("text"))
        return got["result"].get("value")

    def box_targets(self):
        """(caption, border box) of each button of the open box, its caption
        bar's too."""
        self._box_to_answer()
        return [(name, Rect(*[round(v) for v in r])) for name, r in json.loads(self._evaluate(BOX_TARGETS))]

    def space_text(self):
        """Puts WCAG's text spacing on the page, as a reader's style sheet."""
        self._evaluate(TEXT_SPACING)

    def text_fits(self):
        """What of the panel's and the open box's text cannot be read whole
        (TEXT_FITS in page.py); empty when all can."""
        return json.loads(self._evaluate(TEXT_FITS))

    def emulate_coarse_pointer(self):
        """A touch screen's pointer from now on, as the page's media queries
        see it (pointer: coarse)."""
        self.page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)

    def axe(self, engine):
        """What axe-core (the engine's script, put into the page) finds
        against WCAG 2.2 A and AA: a list of (rule, impact, [element]) ."""
        with open(engine, encoding="utf-8") as f:
            self.page.call("Runtime.evaluate", expression=f.read(), returnByValue=True)
        run = ("axe.run(document, {runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa',"
               " 'wcag22aa']}, resultTypes: ['violations']}).then(r => r.violations.map(v =>"
               " [v.id, v.impact, v.nodes.map(n => n.target.join(' '))]))")
        got = self.page.call("Runtime.evaluate", expression=run, awaitPromise=True, returnByValue=True, timeout=60)
        if "exceptionDetails" in got:
            raise AssertionError("axe-core failed in the page: %s" % got["exceptionDetails"].get("text"))
        return [tuple(v) for v in got["result"]["value"]]

    def box_bounds(self):
        """Where the open box is in the viewport, in CSS pixels."""
        return self._layout().boxes[self._box_to_answer().dom][0]

    def set_viewport(self, width, height, mobile=False, scale=1):
        """The page's viewport in CSS pixels, as a phone's when mobile."""
        self.page.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                       deviceScaleFactor=scale, mobile=mobile)
        self.wait_until("the page to take the width of %d" % width,
                        lambda: self.page.call("Page.getLayoutMetrics")["cssLayoutViewport"]["clientWidth"] == width, 5)

    def screenshot(self, path):
        data = self.page.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))


def make(program, desktop):
    return ChromiumDriver(program, desktop)
