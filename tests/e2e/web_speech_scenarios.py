"""What Orca says of the page in a real browser, by keyboard alone, for the
drivers that listen to it (page_speech.py)."""

from scenarios import (ACETATE, BURNS_QUICKLY, CAPTION, COTTON, DISSOLVES_IN_ACETONE, LAVSAN, LIST_NAME,
                       SMELL_WHEN_BURNING, THREADS_FROM_MELT, WOOL, check, check_eq, scenario)

# The key of each step (as Orca echoes it, the letter of a chord with Alt,
# and as X names it) and what Orca must say then, once each. Four runs
# answer their boxes by each of the keys a box takes: Enter, Escape, Space
# on the focused button and the access keys with Alt; a fifth gives the
# fourth's line again. Each box is said as a desktop's is: its title, its
# question once and the button it opens with, its default. The lines a
# run appends must be said once, right after its last answer, and never
# before.
TITLE = "Confirmation"
FOCUSED_BUTTON = "Yes push button"


def _box(question):
    return [TITLE, question, FOCUSED_BUTTON]


SPOKEN_STEPS = [
    ("tab", "Tab", [CAPTION]),
    ("left shift", "shift+Tab", [LIST_NAME]),
    ("tab", "Tab", [CAPTION]),
    ("space", "space", _box(BURNS_QUICKLY)),
    ("return", "Return", _box(DISSOLVES_IN_ACETONE)),
    ("return", "Return", [ACETATE]),
    ("space", "space", _box(BURNS_QUICKLY)),
    ("escape", "Escape", _box(THREADS_FROM_MELT)),
    ("escape", "Escape", [WOOL]),
    ("space", "space", _box(BURNS_QUICKLY)),
    ("space", "space", _box(DISSOLVES_IN_ACETONE)),
    ("n", "alt+n", [COTTON]),
    ("space", "space", _box(BURNS_QUICKLY)),
    ("n", "alt+n", _box(THREADS_FROM_MELT)),
    ("y", "alt+y", _box(SMELL_WHEN_BURNING)),
    ("n", "alt+n", [LAVSAN]),
    # The same line again, by other keys: said again, as its run ends.
    ("space", "space", _box(BURNS_QUICKLY)),
    ("escape", "Escape", _box(THREADS_FROM_MELT)),
    ("return", "Return", _box(SMELL_WHEN_BURNING)),
    ("escape", "Escape", [LAVSAN]),
    ("left shift", "shift+Tab", [LIST_NAME, "list with 5 items"]),
]


@scenario("speech", needs=("speaks-the-page",))
def screen_reader_says_each_box_and_each_line_once(ctx):
    """Five identifications by keyboard, as a blind user makes them with
    Orca at its default settings: the list, empty before the first
    identification, is spoken by its name when Shift+Tab brings the focus
    back to it; each box by its title, its question and its focused
    button, each once, the first of a run and the later ones alike; each
    result line once, when its run's last box has closed, and only the
    line that the keys given lead to, a line the same as the run before's
    too; with five lines, the list is a list of five items, and arrowing
    in it says its lines and never that the focus leaves a region."""
    drv = ctx.start(screen_reader=True)
    # The page is loaded and the list focused once Orca has said so.
    drv.wait_speech("Focus mode", timeout=30)
    for _, keysym, said in SPOKEN_STEPS:
        drv.key(keysym)
        drv.wait_speech(said[-1])
    # Arrowing in the list, which keeps the focus, reads the lines alone.
    for keysym in ("Down", "Down", "Up"):
        drv.key(keysym)
        drv.wait_speech()
    steps = drv.speech()
    # Orca echoes Alt on its own before the letter, and says nothing else
    # then: the letter's step is the chord's.
    for at in reversed(range(len(steps) - 1)):
        if steps[at].key == "left alt":
            steps[at + 1].said[:0] = steps.pop(at).said
    text = "\n".join("%-10s %s" % (s.key or "(start)", " | ".join(s.said)) for s in steps)
    check_eq([s.key for s in steps[1:]], [k for k, _, _ in SPOKEN_STEPS],
             "the keys the screen reader echoed\n" + text)
    # Where each line is due; after that only the list, focused, may read
    # it again.
    due = {line: [i for i, (_, _, said) in enumerate(SPOKEN_STEPS) if line in said]
           for line in (ACETATE, WOOL, COTTON, LAVSAN)}
    for i, (step, (key, _, said)) in enumerate(zip(steps[1:], SPOKEN_STEPS)):
        heard = step.text()
        for phrase in said:
            times = heard.lower().count(phrase.lower())
            check(times == 1, "the screen reader said %r %d times after %s (step %d)" % (phrase, times, key, i + 1),
                  text)
        check("leaving" not in heard.lower(), "the screen reader spoke of leaving after %s (step %d)" % (key, i + 1),
              text)
        for line, at in due.items():
            check(line not in heard or i in at or (i > at[0] and LIST_NAME in said),
                  "the screen reader said %r after %s (step %d), not as its run ended" % (line, key, i + 1), text)
