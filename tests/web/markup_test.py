#!/usr/bin/env python3
"""The page as the site serves it: valid HTML to the Nu HTML checker, and
its style sheet with the prefixed forms that Safari (on iPhones and iPads
too) still needs beside the standard properties. The page as the browser
has it once the program runs, and with a box open, is checked in Chromium
(chromium_scenarios.py, the group looks).

usage: markup_test.py SITE_DIR"""

import os
import re
import sys
import unittest

import checker

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import vnu  # noqa: E402

# The standard properties that Safari reads only in their prefixed form.
SAFARI_PREFIXED = {"user-select": "-webkit-user-select"}
SITE = None


def setUpModule():
    global PAGE
    with open(os.path.join(SITE, "index.html"), encoding="utf-8") as f:
        PAGE = f.read()


class Markup(unittest.TestCase):
    def test_the_nu_checker_finds_no_error(self):
        self.assertEqual(vnu.errors({"index.html": PAGE}), [], "what the Nu HTML checker finds in the served page")

    def test_safari_gets_the_prefixed_property_before_the_standard_one(self):
        sheet = "".join(re.findall(r"<style>(.*?)</style>", PAGE, re.S))
        missing = []
        # Each rule's declarations, those in a media query too.
        for selector, block in re.findall(r"([^{}]*)\{([^{}]*)\}", re.sub(r"/\*.*?\*/", "", sheet, flags=re.S)):
            names = [d.split(":")[0].strip() for d in block.split(";") if ":" in d]
            for standard, prefixed in SAFARI_PREFIXED.items():
                if standard in names and prefixed not in names[:names.index(standard)]:
                    missing.append("%s { %s } without %s before it" % (selector.strip(), standard, prefixed))
        self.assertEqual(missing, [], "the page's sheet lacks what Safari needs")


if __name__ == "__main__":
    (SITE,) = checker.arguments(__doc__, 1)
    checker.run()
