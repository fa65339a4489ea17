"""What the drivers of the program in a browser share: the keys as the page
gets them, and PageDriver, which reads the page's state by running one
function in it (STATE). The functions run in the page are JavaScript files
of their own (js/), linted and formatted as the page's own code is (ctest
web_js), and given what they need as arguments.

A subclass gives the browser: start and stop it, open the site, run a
function in the page with arguments, take a screenshot, give input, and, where the engine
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
# functions below are given this selector to find it by, and those of its
# parts (BOX_BUTTONS, the row of its own buttons; ICON).
OPEN_BOX = ".%(layer)s:not(.%(answered)s) > .%(box)s" % CLASSES
BOX_BUTTONS = ".%(buttons)s button" % CLASSES
ICON = "svg.%(icon)s" % CLASSES
# What the page says in place of a window that cannot run.
NOTICE = ".%(notice)s" % CLASSES

JS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "js")


def script(name):
    """The text of the function that js/NAME.js holds, run in the page: what
    it needs is given to it as arguments (_run's)."""
    with open(os.path.join(JS, name + ".js"), encoding="utf-8") as f:
        return f.read()


# The functions run in the page, each said in its file: the page's state
# (of OPEN_BOX, ICON and NOTICE), what its status region said, the shown
# window as elements, WCAG's text spacing put on, what of its text cannot
# be read whole (of OPEN_BOX and BOX_BUTTONS) and the open box's buttons.
STATE = script("state")
HEARD = script("heard")
WINDOW_ELEMENTS = script("window_elements")
TEXT_SPACING = script("text_spacing")
TEXT_FITS = script("text_fits")
BOX_TARGETS = script("box_targets")
# What is written anew into the page's window since the first look.
WRITTEN = script("written")
# Whether each of the loader's functions of the module is the module's own.
MODULE_EXPORTS = script("module_exports")
# A listener for the violations of the page's security policy, of the
# function that tells the driver of each: run before the page loads.
VIOLATIONS = script("violations")

# The module, which the site's server holds back for start_held, and the
# loader, which it may hold back too.
MODULE = "fibreid.wasm"
LOADER = "fibreid.js"
WORKER = "sw.js"


def without(builtin):
    """A script that takes a built-in of the browser away (a dotted name:
    "Uint8Array.fromBase64"), as a browser that never had it."""
    owner, _, name = builtin.rpartition(".")
    return "delete %s[%s];" % (owner or "globalThis", json.dumps(name))


def lacks(builtin):
    """A function that tells whether the page finds no such built-in, with
    its arguments, for _run."""
    owner, _, name = builtin.rpartition(".")
    return "(owner, name) => !(name in (owner ? globalThis[owner] : globalThis))", owner, name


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

    def _run(self, function, *args):
        """Calls a JavaScript function (its text) in the page with these
        arguments, JSON values as the protocol passes them, and gives back
        what it returned, a promise's value once it has settled."""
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

    def _accessible_shortcuts(self, selector):
        """The keyboard shortcut that assistive technology is given of each
        element that the CSS selector finds, in document order; None when
        the engine does not give them."""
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
            state = json.loads(self._run(STATE, OPEN_BOX, ICON, NOTICE))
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
            named = self._accessible(OPEN_BOX + " [role=dialog] " + BOX_BUTTONS)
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
        return [(name, _rect(r)) for name, r in json.loads(self._run(BOX_TARGETS, OPEN_BOX))]

    def box_shortcuts(self):
        """The keyboard shortcut of each of the open box's own buttons, as
        assistive technology (a braille display too) is given it: by the
        engine's accessibility tree where it gives one, as the page gives
        the engine it otherwise (aria-keyshortcuts)."""
        box = self._box_to_answer()
        told = self._accessible_shortcuts(OPEN_BOX + " [role=dialog] " + BOX_BUTTONS)
        return told if told is not None else [x["key"] for x in box["buttons"] if not x["frame"]]

    def module_exports(self):
        """(name, own) of each function that the loader has of the module's
        exports, as its helpers call them: own when it is the module's own
        WebAssembly function, not a function of JavaScript around it."""
        return json.loads(self._run(MODULE_EXPORTS))

    def window_written(self):
        """What was written anew into the page's window since the first look
        (js/written.js): the name or class of the element of each text put
        in, taken out or changed."""
        return json.loads(self._run(WRITTEN))

    def space_text(self):
        """Puts WCAG's text spacing on the page, as a reader's style sheet."""
        self._run(TEXT_SPACING)

    def text_fits(self):
        """What of the panel's and the open box's text cannot be read whole
        (TEXT_FITS); empty when all can."""
        return json.loads(self._run(TEXT_FITS, OPEN_BOX, BOX_BUTTONS))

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
