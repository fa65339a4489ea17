"""What the READMEs say of the code is so: each row of README.md's quirks
table names files that exist, and the symbols it names after a file are
in that file; tests/e2e/README.md names every method of the drivers that a
scenario may call, its example is a scenario of the code, word for word,
and its commands list that scenario on every window driver, as written and
without --program."""
import glob
import inspect
import os
import re
import shlex
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
PROJECT = os.path.normpath(os.path.join(HERE, "..", ".."))
E2E = os.path.join(PROJECT, "tests", "e2e")
sys.path.insert(0, E2E)
import driver  # noqa: E402
import page  # noqa: E402
import run  # noqa: E402


def read(path):
    with open(os.path.join(PROJECT, path), encoding="utf-8") as f:
        return f.read()


def section(text, heading):
    """The text under a '## ' heading, to the next one."""
    start = text.index("\n## %s\n" % heading)
    end = text.find("\n## ", start + 1)
    return text[start:end if end >= 0 else len(text)]


def quirks():
    """Each row of the quirks table: its software, and its cell of where we
    work around it."""
    for line in section(read("README.md"), "Quirks we work around").splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if line.startswith("|") and len(cells) == 4 and cells[0] not in ("software", "---"):
            yield cells[0], cells[2]


# A file of the project, from its root, and the files named one after the
# other with the symbols of theirs in parentheses after them: "`a.py`,
# `b.py` (`f`: what f does)".
PATH = r"`((?:[\w.-]+/)+[\w.-]+)`"
NAMED = re.compile(r"(?P<files>%s(?:, %s)*)(?: \((?P<symbols>[^()]*)\))?" % (PATH, PATH))


def has_symbol(text, symbol):
    """Whether a symbol (a dotted name: each of its parts) stands in the
    text as a name of its own: not inside a longer one, nor after a dot, as
    what the file reads of another's (drv.SHADING) stands."""
    return all(re.search(r"(?<![\w$.])%s(?!\w)" % re.escape(part), text) for part in symbol.split("."))


class QuirksTable(unittest.TestCase):
    def test_each_row_names_files_and_symbols_of_theirs_that_exist(self):
        rows = list(quirks())
        self.assertTrue(rows, "no quirks table in README.md")
        for software, where in rows:
            with self.subTest(software=software, where=where):
                named = list(NAMED.finditer(where))
                self.assertTrue(named, "the row names no file")
                symbols = 0
                for m in named:
                    files = re.findall(PATH, m.group("files"))
                    for f in files:
                        self.assertTrue(os.path.isfile(os.path.join(PROJECT, f)), "no file %s" % f)
                    for symbol in re.findall(r"`([^`]+)`", m.group("symbols") or ""):
                        symbols += 1
                        for f in files:
                            self.assertTrue(has_symbol(read(f), symbol), "%s has no %s" % (f, symbol))
                self.assertTrue(symbols, "the row names no symbol in parentheses after a file")


# The modules of scenarios that more than one driver runs: every driver's,
# and every browser's.
SHARED_SCENARIOS = ["scenarios.py", "web_scenarios.py"]


def documented(name, text):
    """Whether the README names it in code: `name`, `name(...)`, `drv.name`,
    `with drv.name(...):`."""
    return re.search(r"`(with )?(drv\.)?%s(?!\w)" % re.escape(name), text) is not None


class HarnessReadme(unittest.TestCase):
    def setUp(self):
        self.readme = read("tests/e2e/README.md")

    def test_every_method_a_scenario_may_call_is_named(self):
        # Each method of the drivers all scenarios are written against, and
        # whatever else of a driver the shared scenarios read.
        names = {n for cls in (driver.Driver, page.PageDriver) for n, v in inspect.getmembers(cls)
                 if not n.startswith("_") and callable(v)}
        for module in SHARED_SCENARIOS:
            names |= {n for n in re.findall(r"\bdrv\.(\w+)", read(os.path.join("tests", "e2e", module)))
                      if not n.startswith("_")}
        missing = sorted(n for n in names if not documented(n, self.readme))
        self.assertEqual(missing, [], "driver methods that tests/e2e/README.md does not name")

    def example(self):
        block = re.search(r"```python\n(.*?)```", section(self.readme, "An example"), re.S)
        self.assertIsNotNone(block, "no example in tests/e2e/README.md")
        return block.group(1)

    def test_the_example_is_a_scenario_of_the_code(self):
        code = self.example()
        found = [os.path.basename(p) for p in glob.glob(os.path.join(E2E, "*scenarios.py")) if code in read(p)]
        self.assertTrue(found, "the README's example is in no scenarios module as it is written:\n" + code)

    def commands(self):
        """The shell lines that run the example on the window drivers, a
        for loop unrolled."""
        text = section(self.readme, "Running it on every driver")
        block = re.search(r"So the example runs on the five window drivers with\n\n((?:    .*\n)+)", text)
        self.assertIsNotNone(block, "no commands for the example")
        lines, loop = [], None
        for line in block.group(1).splitlines():
            line = line.strip()
            m = re.match(r"for (\w+) in ([^;]+); do$", line)
            if m:
                loop = (m.group(1), m.group(2).split())
            elif line == "done":
                loop = None
            elif loop:
                lines += [line.replace("$" + loop[0], value) for value in loop[1]]
            else:
                lines.append(line)
        return [shlex.split(line) for line in lines]

    def test_the_example_commands_list_it_on_every_window_driver(self):
        code = self.example()
        group = re.search(r'@scenario\("(\w+)"', code).group(1)
        name = re.search(r"def (\w+)\(ctx\)", code).group(1)
        window_drivers = set()
        for path in glob.glob(os.path.join(E2E, "*_driver.py")):
            d = os.path.basename(path)[:-len("_driver.py")]
            if "window" in run.load_driver(d)[0].CAPABILITIES:
                window_drivers.add(d)
        ran = set()
        for argv in self.commands():
            d = argv[argv.index("--driver") + 1]
            ran.add(run.ALIASES.get(d, d))
            at = argv.index("--program")
            for what, args in (("as written", argv), ("without --program", argv[:at] + argv[at + 2:])):
                with self.subTest(command=" ".join(argv), how=what):
                    out = subprocess.run(args + ["--list"], cwd=PROJECT, capture_output=True, text=True)
                    self.assertEqual((out.returncode, out.stdout), (0, "%s %s\n" % (group, name)), out.stderr)
        self.assertEqual(ran, window_drivers, "the drivers the example's commands run it on")


if __name__ == "__main__":
    unittest.main()
