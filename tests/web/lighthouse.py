#!/usr/bin/env python3
"""Lighthouse's default (mobile) run against the site as a static file
server serves it, in Debian's Chromium: 100 for accessibility, best
practices and SEO, and at least 95 for performance. Prints the scores and
every audit that cost points.

usage: lighthouse.py SITE_DIR"""

import os
import sys
import tempfile
import unittest

import checker

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "e2e"))
from browser import Site  # noqa: E402
from devtools import lighthouse  # noqa: E402

LEAST = {"performance": 95, "accessibility": 100, "best-practices": 100, "seo": 100}
SITE = None


def setUpModule():
    global RESULT
    with tempfile.TemporaryDirectory(prefix="fibre-lighthouse-") as work, Site(SITE) as server:
        RESULT = lighthouse(server.url, work, LEAST)


class Lighthouse(unittest.TestCase):
    def test_gives_no_warning(self):
        self.assertEqual(RESULT.get("runWarnings", []), [], "Lighthouse warned")

    def test_scores(self):
        for name, least in LEAST.items():
            category = RESULT["categories"][name]
            score = round(category["score"] * 100) if category["score"] is not None else 0
            print("%-15s %3d (at least %d)" % (name, score, least))
            for ref in category["auditRefs"]:
                audit = RESULT["audits"][ref["id"]]
                if ref["weight"] and audit["score"] is not None and audit["score"] < 1:
                    print("    %s: %.2f %s" % (ref["id"], audit["score"], audit.get("displayValue", "")))
            with self.subTest(name):
                self.assertGreaterEqual(score, least, "the %s score" % name)


if __name__ == "__main__":
    SITE, = checker.arguments(__doc__, 1)
    checker.run()
