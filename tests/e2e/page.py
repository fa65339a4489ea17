"""What the drivers of the program in a browser share: the keys as the page
gets them, and PageDriver, which reads the page's state by running one
function in it (STATE).

A subclass gives the browser: start and stop it, open the site, run a
function in the page, take a screenshot, give input, and, where the engine
gives them, the accessible role and name of an element (webdriver.py, for
the browsers spoken to through the W3C WebDriver protocols)."""

import base64
import json
import os
import time
from collections import namedtuple

import wait
import x11
from browser import BrowserError, ServedPage
from driver import BoxState, ButtonState, ListState, Rect, Screen, WindowState

# What a key is to a page: its key and code, its Windows key code (DevTools
# takes it), the text it types, and the character that names it in the
# WebDriver protocols' key actions.
Key = namedtuple("Key", "key code vk text value")

KEYS = {
    "Return": Key("Enter", "Enter", 13, "\r", "\ue006"),
    "Escape": Key("Escape", "Escape", 27, "", "\ue00c"),
    "Tab": Key("Tab", "Tab", 9, "", "\ue004"),
    "space": Key(" ", "Space", 32, " ", " "),
    "F4": Key("F4", "F4", 115, "", "\ue034"),
    # A modifier on its own, as a held combination lets it up.
    "alt": Key("Alt", "AltLeft", 18, "", "\ue00a"),
    "ctrl": Key("Control", "ControlLeft", 17, "", "\ue009"),
    "shift": Key("Shift", "ShiftLeft", 16, "", "\ue008"),
    # The keys where Y and N are, under a Russian layout.
    "Cyrillic_en": Key("н", "KeyY", 89, "н", "н"),
    "Cyrillic_te": Key("т", "KeyN", 78, "т", "т"),
}
# DevTools' modifier bits, and the WebDriver key of each.
MODIFIERS = {"alt": (1, "\ue00a"), "ctrl": (2, "\ue009"), "meta": (4, "\ue03d"), "shift": (8, "\ue008")}


def key(name):
    """The Key of an X keysym name such as 'Return' or 'n'."""
    if name in KEYS:
        return KEYS[name]
    if len(name) == 1 and name.isalpha():
        return Key(name.lower(), "Key" + name.upper(), ord(name.upper()), name.lower(), name.lower())
    raise ValueError("no key %r" % name)


def combination(keysym):
    """'alt+n' as its modifiers' names and its key."""
    *mods, name = keysym.split("+")
    for m in mods:
        if m.lower() not in MODIFIERS:
            raise ValueError("no modifier %r" % m)
    return [m.lower() for m in mods], key(name)


def auto_repeat(seconds, repeat, delay=0.5):
    """Calls repeat() at the pace of a keyboard's auto-repeat, after its
    delay, until a key put down now has been held for `seconds`."""
    time.sleep(min(seconds, delay))
    end = time.monotonic() + seconds - delay
    while time.monotonic() < end:
        repeat()
        time.sleep(1 / 30)


def let_go(keysym, release, up, repeat):
    """Lets a held combination's keys up one by one (x11.release_order):
    up(name, modifiers still down) for each; while the key itself is still
    down after a modifier came up, repeat(modifiers still down) at the
    keyboard's pace for x11.RELEASE_GAP."""
    *mods, name = keysym.split("+")
    for i, each in enumerate(x11.release_order(keysym, release)):
        if i and release is not None and each == name:
            auto_repeat(x11.RELEASE_GAP, lambda: repeat(list(mods)), delay=0)
        if each != name:
            mods.remove(each)
        up(each, list(mods))


# The page's class names, as the web backend has them, by what each is for.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform", "web", "classes.json"),
          encoding="utf-8") as _f:
    CLASSES = json.load(_f)

# The open box: a window over the page, drawn as one (its caption bar and
# close button) around a dialog, which is what assistive technology is
# given of it, named by its title and described by its question; a box
# answered earlier in the run may still be in the page, unseen. The page's
# functions below find it by this selector too (OPEN_BOX in their text),
# and its parts by theirs (BOX_BUTTONS, the row of its own buttons; ICON).
OPEN_BOX = ".%(layer)s:not(.%(answered)s) > .%(box)s" % CLASSES
BOX_BUTTONS = ".%(buttons)s button" % CLASSES
ICON = "svg.%(icon)s" % CLASSES
# What the page says in place of a window that cannot run.
NOTICE = ".%(notice)s" % CLASSES


def _with_open_box(function):
    for name, value in (("OPEN_BOX", OPEN_BOX), ("BOX_BUTTONS", BOX_BUTTONS), ("ICON", ICON), ("NOTICE", NOTICE)):
        function = function.replace(name, json.dumps(value))
    return function


# The page's state, read in one go: the panel (the element of role region
# that holds a list and a button), its list and button, every open dialog
# and how many dialogs are drawn, the focus and the status message. Found by
# roles and ARIA relations, as assistive technology finds them, not by the
# page's class names. Rectangles
# are border boxes in CSS pixels of the viewport, transforms applied; inner
# is an element's client area (clientLeft/Top/Width/Height).
STATE = _with_open_box(r"""() => {
  const rect = el => {
    const r = el.getBoundingClientRect();
    return [r.x, r.y, r.width, r.height].map(Math.round);
  };
  const inner = el => [el.clientLeft, el.clientTop, el.clientWidth, el.clientHeight];
  const byId = (el, attribute) => {
    const id = el.getAttribute(attribute);
    return id ? document.getElementById(id) : null;
  };
  const label = el => el.getAttribute("aria-label") || el.title || el.textContent;
  // An element's accessible name as ARIA gives it, or "".
  const name = el => (byId(el, "aria-labelledby") || {}).textContent || el.getAttribute("aria-label") || "";
  const active = document.activeElement;
  const panel = [...document.querySelectorAll("section[aria-labelledby]")].find(p => !p.hidden) || null;
  // Scroll bars that take no room (overlay ones, as WebKitGTK's and a
  // phone's) show while what they scroll overflows.
  const probe = document.createElement("div");
  probe.style.cssText = "position: absolute; top: -100px; width: 50px; height: 50px; overflow: scroll";
  document.body.append(probe);
  const overlay = probe.offsetWidth === probe.clientWidth;
  probe.remove();
  // The dialogs drawn, whatever the page keeps of them unseen: a box shows
  // when neither it nor what holds it is hidden, transparent or not laid out.
  const drawn = [...document.querySelectorAll("[role=dialog]")].filter(d => d.checkVisibility({
    opacityProperty: true, visibilityProperty: true, checkOpacity: true, checkVisibilityCSS: true})).length;
  // Whether the program runs (it says so on the page's body), and the
  // page's notices that show, such as the one in place of a window that
  // cannot run.
  const state = {title: document.title, panel: null, boxes: [], drawn: drawn, focused: "other", status: null,
                 running: document.body.dataset.program === "running",
                 notices: [...document.querySelectorAll(NOTICE)].filter(n => n.getClientRects().length)
                          .map(n => n.textContent.replace(/\s+/g, " ").trim())};
  if (panel) {
    const status = panel.querySelector("[role=status]");
    if (status) state.status = status.textContent;
    const list = panel.querySelector("select");
    const button = panel.querySelector("button");
    const client = list ? list.parentElement : panel;
    // Where the first line of the list shows: the lines above it are
    // scrolled out of view. A line that has no box of its own (an engine
    // that draws the list itself) sits at its height times its index.
    const lines = list ? [...list.options] : [];
    const height = lines.length ? list.scrollHeight / lines.length : 0;
    state.panel = {
      caption: (byId(panel, "aria-labelledby") || {}).textContent, outer: rect(panel), client: rect(client),
      clientInner: inner(client), list: list && {
        rect: rect(list), inner: inner(list), scrollTop: list.scrollTop, overlay: overlay, name: name(list),
        inert: !!list.closest("[inert]"),
        overflows: [list.scrollWidth > list.clientWidth, list.scrollHeight > list.clientHeight],
        lines: lines.map((o, i) => {
          const r = rect(o);
          const box = r[3] ? r : [r[0] || rect(list)[0] + list.clientLeft, rect(list)[1] + list.clientTop +
                                  Math.round(i * height - list.scrollTop), list.clientWidth, Math.round(height)];
          return {text: o.text, selected: o.selected, rect: box};
        })
      }, button: button && {rect: rect(button), caption: label(button)}
    };
    if (active === list) state.focused = "list";
    else if (active === button) state.focused = "button";
  }
  // The page behind a modal box takes no pointer input: what is hit at the
  // middle of the panel's button is the box's backdrop.
  let behind = null;
  if (panel && panel.querySelector("button")) {
    const [x, y, w, h] = rect(panel.querySelector("button"));
    behind = document.elementFromPoint(x + w / 2, y + h / 2);
  }
  for (const d of document.querySelectorAll(OPEN_BOX)) {
    // Its message: the paragraph it shows; the dialog inside it is what
    // assistive technology is given.
    const inner = d.querySelector("[role=dialog]") || d;
    const text = d.querySelector("p");
    const top = text ? rect(text)[1] : 0;
    const buttons = [...d.querySelectorAll("button")].map(b => ({
      caption: label(b), key: b.getAttribute("aria-keyshortcuts") || "", rect: rect(b), focused: b === active,
      // The caption bar's buttons are those above the message.
      frame: rect(b)[1] < top
    }));
    state.boxes.push({
      id: d.id, role: inner.getAttribute("role"), title: name(inner),
      text: text ? text.textContent : "",
      description: (byId(inner, "aria-describedby") || {}).textContent || "", rect: rect(d), buttons: buttons,
      icons: [...d.querySelectorAll(ICON)].map(i => i.dataset.icon),
      modal: !!panel && [...panel.querySelectorAll("select, button")].every(c => c.closest("[inert]")),
      blocksPage: !!behind && !(panel && panel.contains(behind))
    });
    if (d.contains(active)) state.focused = "box:" + label(active);
  }
  return JSON.stringify(state);
}""")

# Keeps what the panel's status region says, as assistive technology is
# told of it, from the moment the driver puts it in: ["said", text] each
# time the region's text changes, and ["back", text] with what it holds
# each time the focus comes into the panel from outside it (from a box).
# What is heard of a change depends on when it comes, which no later look
# at the region shows.
HEARD = r"""() => {
  if (globalThis.fibreHeard) return;
  const heard = globalThis.fibreHeard = [];
  const panel = [...document.querySelectorAll("section[aria-labelledby]")].find(p => !p.hidden);
  const region = panel.querySelector("[role=status]");
  let last = region.textContent;
  new MutationObserver(() => {
    if (region.textContent !== last) heard.push(["said", last = region.textContent]);
  }).observe(region, {childList: true, characterData: true, subtree: true});
  panel.addEventListener("focusin", e => {
    if (!panel.contains(e.relatedTarget)) heard.push(["back", region.textContent]);
  });
}"""

# The shown window as elements, for comparing the window the page carries
# with the one the program makes: each element's name, its attributes but
# its style (its place is in its rectangle, relative to the panel's) and
# the page's own first focus (autofocus), its own text and its children.
WINDOW_ELEMENTS = r"""() => {
  const panel = [...document.querySelectorAll("main > section[aria-labelledby]")].find(p => !p.hidden);
  if (!panel) return "null";
  const at = panel.getBoundingClientRect();
  const walk = el => {
    const r = el.getBoundingClientRect();
    return [el.localName,
            [...el.attributes].filter(a => a.name !== "style" && a.name !== "autofocus")
                              .map(a => a.name + "=" + a.value).sort(),
            [r.x - at.x, r.y - at.y, r.width, r.height].map(Math.round),
            [...el.childNodes].filter(n => n.nodeType === Node.TEXT_NODE).map(n => n.data).join(""),
            [...el.children].map(walk)];
  };
  return JSON.stringify(walk(panel));
}"""

# The module, which the site's server holds back for start_held, and the
# loader, which it may hold back too.
MODULE = "fibreid.wasm"
LOADER = "fibreid.js"
WORKER = "sw.js"

# WCAG 1.4.12's text spacing, as a reader's own style sheet puts it on every
# element: lines 1.5 apart, letters 0.12 em, words 0.16 em, paragraphs 2 em.
# Through a constructed sheet, which the page's security policy (no inline
# style) does not stop.
TEXT_SPACING = r"""() => {
  const sheet = new CSSStyleSheet();
  sheet.replaceSync("* { line-height: 1.5 !important; letter-spacing: 0.12em !important;" +
                    " word-spacing: 0.16em !important; } p { margin-bottom: 2em !important; }");
  document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
}"""

# What of the panel's and the open box's text cannot be read whole: each
# list line wider or the lines taller than the list shows, unless the list
# scrolls that way far enough to show its text's end; a button whose caption spills out of it, or
# that is cut off by the client area; the box's message or a button of it
# that spills out or leaves the box. A line's width is measured in the
# list's font and spacing, as the engines draw a list's lines unwrapped.
TEXT_FITS = _with_open_box(r"""() => {
  const problems = [];
  const scrolls = v => v === "auto" || v === "scroll";
  const r = el => el.getBoundingClientRect();
  const within = (a, b) => a.left >= b.left - 0.5 && a.right <= b.right + 0.5 && a.top >= b.top - 0.5 &&
                           a.bottom <= b.bottom + 0.5;
  const spills = (el, what) => {
    if (el.scrollWidth > el.clientWidth + 1 || el.scrollHeight > el.clientHeight + 1)
      problems.push(what + " spills out: " + el.scrollWidth + "x" + el.scrollHeight + " in " + el.clientWidth +
                    "x" + el.clientHeight);
  };
  const panel = [...document.querySelectorAll("section[aria-labelledby]")].find(p => !p.hidden);
  const list = panel.querySelector("select"), button = panel.querySelector("button");
  const client = list.parentElement;
  const style = getComputedStyle(list);
  let height = 0;
  for (const o of list.options) {
    const s = getComputedStyle(o);
    // Beside the list, whose font and spacing it inherits as the lines do
    // (a size copied over would be zoomed once more).
    const probe = document.createElement("span");
    probe.style.cssText = "position: absolute; visibility: hidden; white-space: pre";
    probe.textContent = o.text;
    client.append(probe);
    const need = parseFloat(s.paddingLeft) + probe.getBoundingClientRect().width;
    probe.remove();
    height += r(o).height;
    if (need > list.clientWidth + 0.5 && !(scrolls(style.overflowX) && list.scrollWidth + 0.5 >= need))
      problems.push("the line " + JSON.stringify(o.text) + " needs " + Math.ceil(need) + " px; the list shows " +
                    list.clientWidth + " and scrolls to " + list.scrollWidth + " (overflow-x " + style.overflowX + ")");
  }
  if (height > list.clientHeight + 0.5 && !(scrolls(style.overflowY) && list.scrollHeight + 0.5 >= height))
    problems.push("the lines need " + Math.ceil(height) + " px; the list shows " + list.clientHeight +
                  " and scrolls to " + list.scrollHeight + " (overflow-y " + style.overflowY + ")");
  spills(button, "the button's caption");
  if (!within(r(button), r(client))) problems.push("the button leaves the client area, which cuts it off");
  for (const d of document.querySelectorAll(OPEN_BOX)) {
    const text = d.querySelector("p");
    spills(text, "the box's message");
    if (!within(r(text), r(d))) problems.push("the box's message leaves the box");
    for (const b of d.querySelectorAll(BOX_BUTTONS)) {
      spills(b, "the box's button " + JSON.stringify(b.textContent));
      if (!within(r(b), r(d))) problems.push("the box's button " + JSON.stringify(b.textContent) + " leaves the box");
    }
    if (!within(r(d), {left: 0, top: 0, right: innerWidth, bottom: innerHeight}))
      problems.push("the box leaves the viewport");
  }
  return JSON.stringify(problems);
}""")

# (caption, border box [x, y, w, h]) of each button of the open box, its
# caption bar's too, in CSS pixels of the viewport.
BOX_TARGETS = _with_open_box(r"""() => JSON.stringify([...document.querySelectorAll(OPEN_BOX + " button")].map(b => {
  const r = b.getBoundingClientRect();
  return [b.getAttribute("aria-label") || b.title || b.textContent, [r.x, r.y, r.width, r.height]];
}))""")

# A listener for the violations of the page's security policy, given the
# function that tells the driver of each; the driver adds it before the
# page loads, so the policy does not apply to it.
VIOLATIONS = """send => addEventListener("securitypolicyviolation", e => send(
    e.violatedDirective + " " + (e.blockedURI || "inline") + " " + (e.sample || "")))"""

def without(builtin):
    """A script that takes a built-in of the browser away (a dotted name:
    "Uint8Array.fromBase64"), as a browser that never had it."""
    owner, _, name = builtin.rpartition(".")
    return "delete %s[%s];" % (owner or "globalThis", json.dumps(name))


def lacks(builtin):
    """A function that tells whether the page finds no such built-in."""
    owner, _, name = builtin.rpartition(".")
    return "() => !(%s in %s)" % (json.dumps(name), owner or "globalThis")


# The panel's list and button, for the engine's accessibility.
LIST = "section[aria-labelledby] select"
BUTTON = "section[aria-labelledby] button"

BOX_ROLES = {"dialog"}

# A desktop browser's viewport, in CSS pixels.
VIEWPORT = (800, 600)


def _rect(values):
    return Rect(*values)


class PageDriver(ServedPage):
    """The program in a browser's page, read by one function run in the
    page (STATE), whatever protocol runs it: a panel with no frame to close
    or resize it by, no process of its own to exit, and boxes with their
    close button in their caption bar. A subclass gives the browser and the
    input (click_at, key, hold_key, release_key_elsewhere)."""

    # A panel in a page: no window manager's frame, and no process of its
    # own that would end with an exit code. Its box takes its access keys
    # alone too, whatever the engine. The list's name is the engine's own
    # (see _accessible); the box's description too where the engine
    # computes it (_accessible_description), the text its ARIA relation
    # names otherwise.
    CAPABILITIES = frozenset({"window", "bare-access-keys", "accessible-names"})

    # The engine's name, as screenshots and messages give it.
    ENGINE = None
    # Whether _accessible leaves out what is hidden from assistive
    # technology (no role, or not found by it).
    TELLS_HIDDEN = True
    # How far a channel of one pixel may be between two pictures of a page
    # in which nothing changed: the engine draws the same pixels again.
    SHADING = 0

    def __init__(self, program, desktop):
        super().__init__(program, desktop)
        self.browser = None  # what the subclass speaks to, while it runs
        self.version = None

    # What a subclass gives.

    def _launch(self, url):
        """Starts the browser with a profile of its own, opens url in it as
        a person does (the page, not the browser's own bar, has the
        keyboard focus then) and sets self.proc and self.version."""
        raise NotImplementedError

    def _quit(self):
        raise NotImplementedError

    def _run(self, function):
        """Calls a JavaScript function of no arguments in the page and gives
        back what it returned."""
        raise NotImplementedError

    def _accessible(self, selector):
        """The computed accessible (role, name) of each element that the
        CSS selector finds, in document order; None when the engine does
        not give them."""
        return None

    def _accessible_content(self, selector):
        """What assistive technology reads of each element that the CSS
        selector finds, in document order: the element's (role, name), then
        that of each node inside it, ("text", its text) for a piece of text;
        a control named by its text is read by its name alone, a node that
        only holds others (a plain box, a paragraph) is not read itself;
        None for an element that the tree leaves out. None when the engine
        does not give its tree."""
        return None

    def _accessible_description(self, selector):
        """The computed accessible description of each element that the CSS
        selector finds, in document order; None when the engine does not
        give them (the text that its ARIA relation names is taken then)."""
        return None

    def _page_hidden(self):
        """Whether assistive technology is kept from the page behind an open
        box, where the engine tells; True where it does not."""
        return True

    def _screenshot_png(self):
        raise NotImplementedError

    def _page_errors(self):
        """What the page threw or wrote to its console as an error since the
        last look."""
        return []

    # Start and stop.

    def start(self, args=(), env=None, cwd=None, screen=Screen()):
        if screen != Screen():
            raise AssertionError("%s: a page has no desktop resolution of its own (asked for %s)"
                                 % (self.ENGINE, screen))
        url = self._serve()
        try:
            self._launch(url)
        except BrowserError as e:
            raise AssertionError("%s did not open the page: %s" % (self.ENGINE, e))
        self._wait_panel()

    def _wait_panel(self):
        # With the module held back, the page's own panel, before the
        # program runs; otherwise the program's, running.
        held = bool(self.site.held)

        def shown():
            state = self._state()
            return state["panel"] is not None and state["focused"] == "list" and state["running"] != held
        self.wait_until("the page's panel Form1 to show with its list focused before the program runs" if held
                        else "the program to run, its panel Form1 showing with its list focused", shown, 10)
        self._check_accessible_panel()
        if not held:
            self._run(HEARD)

    def start_held(self, loader=False):
        """The browser started again with a profile of its own (nothing of
        the site kept) and the site opened with its module held back at the
        server (and its loader, with `loader`), as a slow network brings
        them: back once the page shows its window, while the program has not
        started."""
        self._quit()
        self.site.hold(MODULE, *([LOADER] if loader else []))
        self._held_from = len(self.site.served)
        self._launch(self.site.url)
        self._wait_panel()

    def module_asked_for(self):
        """Who asked the server for the module first since the last
        start_held: "page", or "worker" when the page's service worker (which
        fetches every file of the site as it installs) had been asked for
        before; None while nobody has."""
        for path in self.site.served[self._held_from:]:
            name = path.split("?")[0].rsplit("/", 1)[-1]
            if name in (MODULE, WORKER):
                return "page" if name == MODULE else "worker"
        return None

    def release_program(self):
        """Sends the held module; back once the program runs."""
        self.site.release()
        self.wait_until("the program to run", self.program_running, 10)

    def program_running(self):
        return self._state()["running"]

    def notices(self):
        """The page's notices that show, such as the one it gives in place
        of a window that cannot run."""
        return self._state()["notices"]

    def window_elements(self):
        """The window that shows as elements (WINDOW_ELEMENTS); None when
        none shows."""
        return json.loads(self._run(WINDOW_ELEMENTS))

    def stop(self):
        try:
            self._quit()
        finally:
            self._stop_serving()

    def output(self):
        return ""

    # What a panel in a page has not.

    def close_main(self):
        raise AssertionError("a panel in a page has no close button")

    def resize_main(self, client_w, client_h):
        raise AssertionError("a panel in a page has no frame to resize")

    def wait_exit(self, timeout=10.0):
        raise AssertionError("a page does not exit")

    # Reading the page.

    def no_box(self, timeout=1.0):
        return wait.stays(lambda: not self._open_boxes(), timeout)

    def _box_to_answer(self):
        return self.wait_until("a question box", lambda: self._only_box(self._open_boxes()), 5)

    def _box_close_point(self, box):
        point = self._box_button_point(box, "Close", in_frame=True)
        if point is None:
            raise AssertionError("the box has no close button in its caption bar")
        return point

    def _state(self):
        try:
            state = json.loads(self._run(STATE))
        except BrowserError as e:
            raise AssertionError("%s: the page cannot be read: %s" % (self.ENGINE, e))
        errors = self._page_errors()
        if errors:
            raise AssertionError("the page reported: %s" % "; ".join(errors))
        return state

    def _panel(self, state=None):
        panel = (state or self._state())["panel"]
        if panel is None:
            raise AssertionError("no panel shows in the page")
        if panel["list"] is None or panel["button"] is None:
            raise AssertionError("the panel has no list or no button")
        return panel

    def _boxes(self, state):
        return [b for b in state["boxes"] if b["role"] in BOX_ROLES]

    def _check_accessible_panel(self):
        """The list and the button are what assistive technology takes them
        for, where the engine tells."""
        for selector, role in ((LIST, "listbox"), (BUTTON, "button")):
            found = self._accessible(selector)
            if found is not None and [r for r, _ in found] != [role]:
                raise AssertionError("%s: the panel's %s is %r to assistive technology" % (self.ENGINE, role, found))

    @staticmethod
    def _in_client(panel, r):
        c = panel["client"]
        return Rect(r[0] - c[0], r[1] - c[1], r[2], r[3])

    def main_window(self):
        state = self._state()
        panel = self._panel(state)
        if panel["caption"] != state["title"]:
            raise AssertionError("the panel's caption %r is not the page's title %r" % (panel["caption"], state["title"]))
        c, i = panel["client"], panel["clientInner"]
        # Scroll bars would take their room from the client area.
        scrollbars = c[2] - 2 * i[0] > i[2] or c[3] - 2 * i[1] > i[3]
        return WindowState(title=state["title"], outer=_rect(panel["outer"]), client=_rect(c), resizable=False,
                           has_minimize=False, has_maximize=False, enabled=not self._boxes(state),
                           scrollbars=scrollbars)

    def list_box(self):
        panel = self._panel()
        lst = panel["list"]
        r, i = lst["rect"], lst["inner"]
        lines = lst["lines"]
        chosen = [k for k, line in enumerate(lines) if line["selected"]]
        top = sum(1 for line in lines if line["rect"][1] + line["rect"][3] <= r[1] + i[1])
        # Its name as assistive technology is given it, where the engine
        # tells; as ARIA gives it otherwise.
        name = lst["name"]
        found = self._accessible(LIST)
        if found is not None:
            name = found[0][1] if len(found) == 1 else None
        # Once it has a line, what a screen reader reads in it is its lines
        # and nothing else, where the engine tells: by its tree, or by what
        # it takes each element in the list for. Behind a box (the page
        # inert, until the task after the run's last answer) the list is
        # out of reach: a box that opens or goes while the engine is asked
        # leaves no answer.
        if lines and not lst["inert"]:
            read = self._accessible_content(LIST)
            if read is None:
                read = self._accessible(LIST + " > *")
            else:
                read = read[0] and read[0][1:]
            if (read is not None and read != [("option", line["text"]) for line in lines]
                    and not self._panel()["list"]["inert"]):
                raise AssertionError("%s: the list holds %r for assistive technology, not its lines"
                                     % (self.ENGINE, read))
        if lst["overlay"]:
            hscroll, vscroll = lst["overflows"]
        else:
            # A scroll bar takes its room from the client area, inside the border.
            vscroll, hscroll = r[2] - 2 * i[0] - i[2] > 0, r[3] - 2 * i[1] - i[3] > 0
        return ListState(rect=self._in_client(panel, r), lines=[line["text"] for line in lines],
                         selected=chosen[0] if chosen else None, vscroll=vscroll, hscroll=hscroll, top=top,
                         name=name)

    def button(self):
        panel = self._panel()
        return ButtonState(rect=self._in_client(panel, panel["button"]["rect"]), caption=panel["button"]["caption"])

    def focused(self):
        return self._state()["focused"]

    def site_url(self):
        """The address the site is served from, ending in '/'."""
        return self.site.url

    def status_heard(self):
        """What the panel's status region said since the panel showed
        (HEARD): ("said", text) for each change of its text, ("back", text)
        for what it held each time the focus came back into the panel."""
        return [tuple(x) for x in json.loads(self._run("() => JSON.stringify(globalThis.fibreHeard)"))]

    def page_icon(self):
        """The image the page gives the browser as its icon (its icon link's
        data), as the bytes of its file; None while it links none of its
        own."""
        href = self._run('() => (document.querySelector("link[rel~=icon]") || {}).href || ""')
        prefix = "data:image/png;base64,"
        return base64.b64decode(href[len(prefix):]) if href.startswith(prefix) else None

    def status_message(self):
        """The text of the panel's status region, which assistive technology
        speaks as it changes; None when the panel has none."""
        return self._state()["status"]

    def box(self, timeout=5.0):
        b = self.wait_until("a question box", lambda: self._only_box(self._open_boxes()), timeout)
        own = [x for x in b["buttons"] if not x["frame"]]
        focused = [x["caption"] for x in own if x["focused"]]
        keys = [x["key"].split("+")[-1].lower() for x in own]
        title, captions, description = b["title"], [x["caption"] for x in own], b["description"]
        # What assistive technology is told, where the engine says: the box
        # is a dialog named by its title, and its own buttons are named by
        # their captions.
        found = self._accessible(OPEN_BOX + " [role=dialog]")
        if found is not None:
            if len(found) != 1 or found[0][0] not in BOX_ROLES:
                raise AssertionError("%s: the box is %r to assistive technology" % (self.ENGINE, found))
            title = found[0][1]
            named = self._accessible(OPEN_BOX + " [role=dialog] button")
            if [r for r, _ in named] != ["button"] * len(own):
                raise AssertionError("%s: the box's buttons are %r to assistive technology" % (self.ENGINE, named))
            captions = [n for _, n in named]
            # Read out, the dialog holds its question and its buttons, and
            # nothing more, where the engine tells.
            read = self._accessible_content(OPEN_BOX + " [role=dialog]")
            if read is not None:
                want = [("dialog", title), ("text", b["text"])] + [("button", c) for c in captions]
                if read != [want]:
                    raise AssertionError("%s: the box holds %r for assistive technology, not %r"
                                         % (self.ENGINE, read, want))
            # Its close button and icon are for the eye and the pointer:
            # a screen reader reading them out says more than the box.
            shown = [x for x in self._accessible("%s .%s, %s %s" % (OPEN_BOX, CLASSES["close"], OPEN_BOX, ICON))
                     if x[0] in ("button", "img", "image", "graphics-document", "graphics-symbol")]
            if shown and self.TELLS_HIDDEN:
                raise AssertionError("%s: the box's close button or icon is %r to assistive technology"
                                     % (self.ENGINE, shown))
            described = self._accessible_description(OPEN_BOX + " [role=dialog]")
            if described is not None:
                description = described[0] if len(described) == 1 else None
        return BoxState(title=title, text=b["text"], buttons=captions, access_keys=keys,
                        default=focused[0] if len(focused) == 1 else None, has_icon="Question" in b["icons"],
                        modal_to_main=b["modal"] and b["blocksPage"] and self._page_hidden(),
                        description=description)

    def _open_boxes(self):
        return self._boxes(self._state())

    def _box_text(self, box):
        return box["text"]

    def window_count(self):
        state = self._state()
        # The boxes drawn: one answered but still shown under the next is
        # one more window to the eye.
        return (state["panel"] is not None or bool(state["drawn"])) + state["drawn"]

    def box_bounds(self):
        """Where the open box is in the viewport, in CSS pixels."""
        return _rect(self._box_to_answer()["rect"])

    def box_targets(self):
        """(caption, border box) of each button of the open box, its caption
        bar's too."""
        self._box_to_answer()
        return [(name, _rect(r)) for name, r in json.loads(self._run(BOX_TARGETS))]

    def space_text(self):
        """Puts WCAG's text spacing on the page, as a reader's style sheet."""
        self._run(TEXT_SPACING)

    def text_fits(self):
        """What of the panel's and the open box's text cannot be read whole
        (TEXT_FITS); empty when all can."""
        return json.loads(self._run(TEXT_FITS))

    # Acting.

    @staticmethod
    def _centre(r):
        return r[0] + r[2] / 2, r[1] + r[3] / 2

    def click_button(self):
        self.click_at(*self._centre(self._panel()["button"]["rect"]))

    def click_list_line(self, index, double=False):
        lst = self._panel()["list"]
        r, i = lst["rect"], lst["inner"]
        if not 0 <= index < len(lst["lines"]):
            raise AssertionError("no line %d in a list of %d" % (index, len(lst["lines"])))
        x, y = self._centre(lst["lines"][index]["rect"])
        if not r[1] + i[1] <= y < r[1] + i[1] + i[3]:
            raise AssertionError("line %d is not in view" % index)
        self.click_at(x, y, double)

    def click_in(self, where, fx, fy, double=False):
        r = self._panel()["client"] if where == "main" else list(self.box_bounds())
        self.click_at(r[0] + r[2] * fx, r[1] + r[3] * fy, double)

    def _box_button_point(self, box, caption, in_frame=False):
        b = next((x for x in box["buttons"] if x["caption"] == caption and x["frame"] == in_frame), None)
        return None if b is None else self._centre(b["rect"])

    def _box_gone(self, box):
        # The next box may open at once: the answered one is the one that went.
        return all(b["id"] != box["id"] for b in self._open_boxes())

    def screenshot(self, path):
        with open(path, "wb") as f:
            f.write(base64.b64decode(self._screenshot_png()))
