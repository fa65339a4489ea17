"""The program in a browser spoken to through the W3C WebDriver protocols
(BiDi to Firefox, the HTTP one to WebKit): it reads the page as every
PageDriver does, and acts through the protocol's input actions: a
pointer's moves and buttons, keys down and up."""

from page import MODIFIERS, PageDriver, auto_repeat, combination, key, let_go


class WebDriverPage(PageDriver):
    """A subclass gives _perform besides what a PageDriver's subclass
    gives, and _elsewhere unless it has a release_key_elsewhere of its
    own."""

    def _perform(self, sources):
        """Performs input actions: a list of input sources as the WebDriver
        protocols take them, each with its actions."""
        raise NotImplementedError

    def _elsewhere(self, then):
        """Gives the keyboard focus to another page of the browser, calls
        then() there, and brings the program's page back to the front."""
        raise NotImplementedError

    # Acting.

    def click_at(self, x, y, double=False):
        press = [{"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]
        self._perform([{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                        "actions": [{"type": "pointerMove", "x": round(x), "y": round(y), "origin": "viewport"}]
                        + press * (2 if double else 1)}])

    def _keys(self, actions, source="keyboard"):
        self._perform([{"type": "key", "id": source, "actions": actions}])

    @staticmethod
    def _downs(keysym):
        mods, k = combination(keysym)
        return [{"type": "keyDown", "value": MODIFIERS[m][1]} for m in mods] + [{"type": "keyDown", "value": k.value}]

    @staticmethod
    def _ups(keysym):
        mods, k = combination(keysym)
        return [{"type": "keyUp", "value": k.value}] + [{"type": "keyUp", "value": MODIFIERS[m][1]}
                                                         for m in reversed(mods)]

    def key(self, keysym):
        self._keys(self._downs(keysym) + self._ups(keysym))

    def hold_key(self, keysym, seconds, release=None):
        # A key down while it is down is a repeat in these protocols.
        _, k = combination(keysym)
        repeat = [{"type": "keyDown", "value": k.value}]
        self._keys(self._downs(keysym))
        auto_repeat(seconds, lambda: self._keys(repeat))
        let_go(keysym, release, lambda name, _: self._keys([{"type": "keyUp", "value": key(name).value}]),
               lambda _: self._keys(repeat))

    def release_key_elsewhere(self, keysym, leads_to=None):
        # Through an input source of its own: the protocols keep a key down
        # per page, and the page would have the next press of the same key
        # from the same source as a repeat, which a keyboard's is not.
        self._keys(self._downs(keysym), source="elsewhere")
        self._wait_focus_after(keysym, leads_to)
        self._elsewhere(lambda: self._keys(self._ups(keysym), source="elsewhere"))
