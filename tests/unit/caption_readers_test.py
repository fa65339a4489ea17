"""The Python readers of '&' access keys read captions as the program
parses them: the table of captions that the unit tests check the program's
parser with. The Wine driver's reads a box's captions; the web site's
window maker (resources/window.py) marks the main window's access keys."""
import os
import re
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "resources"))
import window  # noqa: E402
import wine_driver  # noqa: E402


def captions():
    """The rows of captions.inc: caption, before, key, after, GTK's form."""
    with open(os.path.join(HERE, "captions.inc"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("{"):
                yield re.findall(r'"([^"]*)"', line)


class Captions(unittest.TestCase):
    def test_the_wine_driver_reads_captions_as_the_program_parses_them(self):
        rows = list(captions())
        self.assertGreater(len(rows), 0)
        for caption, before, key, after, _ in rows:
            with self.subTest(caption=caption):
                self.assertEqual(wine_driver.caption(caption), (before + key + after, key.lower() or None))

    def test_the_window_maker_splits_captions_as_the_program_does(self):
        rows = list(captions())
        self.assertGreater(len(rows), 0)
        for caption, before, key, after, _ in rows:
            with self.subTest(caption=caption):
                self.assertEqual(window.split_caption(caption), (before, key, after))


if __name__ == "__main__":
    unittest.main()
