#!/usr/bin/env python3
"""The static site of the web build: exactly its page, which holds the loader
and the module itself and names no other file, here or elsewhere; and all
it downloads, gzip-compressed as a server sends it, stays within budget.

usage: site_test.py SITE_DIR"""

import gzip
import html.parser
import os
import sys

FILES = ["index.html"]
BUDGET = 200 * 1024  # bytes, gzip-compressed, everything the page loads


class _Refs(html.parser.HTMLParser):
    """Every address the page names in src or href."""

    def __init__(self):
        super().__init__()
        self.refs = []

    def handle_starttag(self, tag, attrs):
        self.refs += [(tag, v) for k, v in attrs if k in ("src", "href") and v is not None]


def main(site):
    failures = []
    found = sorted(os.listdir(site))
    if found != FILES:
        failures.append("the site holds %s, not %s" % (found, FILES))
    with open(os.path.join(site, "index.html"), encoding="utf-8") as f:
        refs = _Refs()
        refs.feed(f.read())
    # The icon link only keeps the browser from asking for /favicon.ico.
    fetched = sorted(v for _, v in refs.refs if not v.startswith("data:"))
    if fetched:
        failures.append("the page names %s, where it should need nothing but itself" % fetched)
    total = 0
    for name in FILES:
        with open(os.path.join(site, name), "rb") as f:
            size = len(gzip.compress(f.read(), compresslevel=9))
        print("%-14s %7d bytes gzip-compressed" % (name, size))
        total += size
    print("%-14s %7d bytes (budget %d)" % ("total", total, BUDGET))
    if total > BUDGET:
        failures.append("the page downloads %d bytes, over the budget of %d" % (total, BUDGET))
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
