"""What Orca says of the page in a real browser, by keyboard alone, for the
drivers that listen to it (page_speech.py)."""

from scenarios import ACETATE, CAPTION, LIST_NAME, WOOL, check, check_eq, scenario

# The key of each step (as Orca echoes it and as X names it), what Orca
# must say then, once each, and whether a box shows after it. The lines a
# run appends must be said once, right after its last answer, and never
# before.
SPOKEN_STEPS = [
    ("tab", "Tab", [CAPTION], False),
    ("left shift", "shift+Tab", [LIST_NAME], False),
    ("tab", "Tab", [CAPTION], False),
    ("space", "space", [], True),
    ("return", "Return", [], True),
    ("return", "Return", [ACETATE], False),
    ("space", "space", [], True),
    ("escape", "Escape", [], True),
    ("escape", "Escape", [WOOL], False),
    ("left shift", "shift+Tab", [LIST_NAME, "list with 2 items"], False),
]


@scenario("speech", needs=("speaks-the-page",))
def screen_reader_names_the_list_and_says_each_line_once(ctx):
    """Two identifications by keyboard, as a blind user makes them with
    Orca at its default settings: the list, empty before the first
    identification, is spoken by its name when Shift+Tab brings the focus
    back to it; each result line once, when its run's last box has closed,
    the page having come back from behind the box; with two lines, the
    list is a list of two items."""
    drv = ctx.start(screen_reader=True)
    # The page is loaded and the list focused once Orca has said so.
    drv.wait_speech("Focus mode", timeout=30)
    for _, keysym, said, box in SPOKEN_STEPS:
        drv.key(keysym)
        drv.wait_speech(said[0] if said else ("Yes" if box else None))
    steps = drv.speech()
    text = "\n".join("%-10s %s" % (s.key or "(start)", " | ".join(s.said)) for s in steps)
    check_eq([s.key for s in steps[1:]], [k for k, _, _, _ in SPOKEN_STEPS],
             "the keys the screen reader echoed\n" + text)
    # Where each line is due; after that only the list, focused, may read
    # it again.
    due = {line: next(i for i, (_, _, said, _) in enumerate(SPOKEN_STEPS) if line in said) for line in (ACETATE, WOOL)}
    for i, (step, (key, _, said, _)) in enumerate(zip(steps[1:], SPOKEN_STEPS)):
        heard = step.text()
        for phrase in said:
            times = heard.lower().count(phrase.lower())
            check(times == 1, "the screen reader said %r %d times after %s" % (phrase, times, key), text)
        for line, at in due.items():
            check(line not in heard or i == at or (i > at and LIST_NAME in said),
                  "the screen reader said %r after %s, not as its run ended" % (line, key), text)
