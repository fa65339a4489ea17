#!/usr/bin/env python3
"""Lighthouse's default (mobile) run against the site as a static file
server serves it, in Debian's Chromium: 100 for accessibility, best
practices and SEO, and at least 95 for performance. Prints the scores and
every audit that cost points.

usage: lighthouse.py SITE_DIR"""

import json
import os
import subprocess
import sys
import tempfile
import unittest

import checker

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "e2e"))
from browser import Site  # noqa: E402
from devtools import CHROMIUM, SANDBOX, chromium_env  # noqa: E402

CLI = os.path.join(here, "node_modules", "lighthouse", "cli", "index.js")
LEAST = {"performance": 95, "accessibility": 100, "best-practices": 100, "seo": 100}
SITE = None


def setUpModule():
    global RESULT
    if not os.path.exists(CLI):
        raise AssertionError("no Lighthouse in %s: run tools/setup.sh" % os.path.dirname(CLI))
    flags = " ".join(["--headless=new"] + SANDBOX)
    with tempfile.TemporaryDirectory(prefix="fibre-lighthouse-") as work, Site(SITE) as server:
        report = os.path.join(work, "report.json")
        env = dict(chromium_env(work), CHROME_PATH=CHROMIUM)
        subprocess.run(["node", CLI, server.url, "--quiet", "--output=json", "--output-path=" + report,
                        "--only-categories=" + ",".join(LEAST), "--chrome-flags=" + flags],
                       env=env, cwd=work, check=True, timeout=300)
        with open(report, encoding="utf-8") as f:
            RESULT = json.load(f)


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
