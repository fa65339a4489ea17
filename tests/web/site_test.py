#!/usr/bin/env python3
"""The static site of the web build: exactly its files, each of which the
worker keeps for offline use; a page that names only files of its own site
and carries a strict security policy; a manifest that makes it an app from
any folder of a server, with icons of the sizes it says that are the
program's artwork (the maskable one with its artwork inside the safe zone);
and all of it, gzip-compressed as a server sends it, within budget.

usage: site_test.py SITE_DIR"""

import gzip
import html.parser
import json
import math
import os
import re
import sys
import unittest

import checker

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "e2e"))
sys.path.insert(0, os.path.join(here, "..", "..", "resources"))
import mkicon  # noqa: E402
import png  # noqa: E402

FILES = ["apple-touch-icon.png", "fibreid.js", "fibreid.wasm", "fibreid.webmanifest", "icon-192.png", "icon-512.png",
         "icon-maskable-512.png", "index.html", "sw.js"]
BUDGET = 100 * 1024  # bytes, gzip-compressed, the whole site (about 90 KB)
SITE = None


class _Page(html.parser.HTMLParser):
    """Every address the page names in src or href, and its meta elements."""

    def __init__(self):
        super().__init__()
        self.refs = []
        self.metas = []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        self.refs += [(tag, attrs[k]) for k in ("src", "href") if attrs.get(k) is not None]
        if tag == "meta":
            self.metas.append(attrs)


def setUpModule():
    global PAGE, MANIFEST
    with open(os.path.join(SITE, "index.html"), encoding="utf-8") as f:
        PAGE = _Page()
        PAGE.feed(f.read())
    with open(os.path.join(SITE, "fibreid.webmanifest"), encoding="utf-8") as f:
        MANIFEST = json.load(f)


# The icons are palette images of the artwork mkicon.py draws: this close
# to it, as the peak signal-to-noise ratio of its colours weighted by their
# opacity, and its opacity. Each measures 52 dB or more; a palette of 64
# colours gives 43 to 49.
LEAST_PSNR = 48


def psnr(rows, drawn):
    """The image's peak signal-to-noise ratio, in dB, against the drawing."""
    error = 0
    image = b"".join(rows)
    for k in range(0, len(image), 4):
        a, b = image[k + 3], drawn[k + 3]
        error += (a - b) ** 2 + sum((image[k + i] * a - drawn[k + i] * b) ** 2 // 65025 for i in range(3))
    mse = error / len(image)
    return 10 * math.log10(255 ** 2 / mse) if mse else math.inf


class Files(unittest.TestCase):
    def test_the_site_holds_its_files_alone(self):
        self.assertEqual(sorted(os.listdir(SITE)), FILES)

    def test_the_page_names_only_files_of_its_site(self):
        # The icon link only keeps the browser from asking for /favicon.ico.
        named = sorted(v for _, v in PAGE.refs if not v.startswith("data:"))
        self.assertEqual([v for v in named if v not in FILES], [], "names that are not files of its site")

    def test_the_page_has_a_description(self):
        self.assertTrue(any(m.get("name") == "description" and m.get("content") for m in PAGE.metas))

    def test_the_worker_keeps_every_other_file(self):
        # The page as the site's folder.
        with open(os.path.join(SITE, "sw.js"), encoding="utf-8") as f:
            kept = re.search(r"^const FILES = (.*);$", f.read(), re.M)
        self.assertIsNotNone(kept, "the worker has no list of files")
        self.assertEqual(sorted(json.loads(kept.group(1))),
                         sorted("./" if n == "index.html" else n for n in FILES if n != "sw.js"))

    def test_all_of_it_is_within_budget(self):
        total = 0
        for name in FILES:
            with open(os.path.join(SITE, name), "rb") as f:
                size = len(gzip.compress(f.read(), compresslevel=9))
            print("%-22s %7d bytes gzip-compressed" % (name, size))
            total += size
        print("%-22s %7d bytes (budget %d)" % ("total", total, BUDGET))
        self.assertLessEqual(total, BUDGET, "the site's bytes, gzip-compressed")


class Policy(unittest.TestCase):
    def test_the_page_allows_only_its_own_script_and_style(self):
        metas = [m for m in PAGE.metas if m.get("http-equiv", "").lower() == "content-security-policy"]
        self.assertEqual(len(metas), 1, "Content-Security-Policy meta elements")
        policy = {d.split()[0]: d.split()[1:] for d in metas[0]["content"].split(";") if d.strip()}
        for directive, source in (("default-src", "'self'"), ("script-src", "'wasm-unsafe-eval'"),
                                  ("worker-src", "'self'"), ("manifest-src", "'self'")):
            self.assertIn(source, policy.get(directive, []), "the policy's %s" % directive)
        loose = sorted({s for sources in policy.values() for s in sources if s in ("'unsafe-inline'", "'unsafe-eval'")})
        self.assertEqual(loose, [], "what the policy allows loosely")


class Manifest(unittest.TestCase):
    def test_fields(self):
        for key, want in (("display", "standalone"), ("lang", "ru")):
            self.assertEqual(MANIFEST.get(key), want, "the manifest's %s" % key)
        for key in ("id", "name", "short_name", "description", "theme_color", "background_color"):
            self.assertTrue(MANIFEST.get(key), "the manifest has no %s" % key)

    def test_the_app_is_wherever_its_folder_is_put(self):
        for key in ("id", "start_url", "scope"):
            self.assertEqual(MANIFEST.get(key), "./", "the manifest's %s, not the site's own folder" % key)


class Icons(unittest.TestCase):
    WANT = {("icon-192.png", "192x192", "any"), ("icon-512.png", "512x512", "any"),
            ("icon-maskable-512.png", "512x512", "maskable")}

    def test_the_manifest_names_them(self):
        got = {(i.get("src"), i.get("sizes"), i.get("purpose", "any")) for i in MANIFEST.get("icons", [])}
        self.assertEqual(sorted(got), sorted(self.WANT))

    def test_each_is_the_artwork_of_its_size_and_opaque_where_a_mask_goes(self):
        sizes = {name: int(size.split("x")[0]) for name, size, _ in self.WANT}
        sizes["apple-touch-icon.png"] = 180
        for name, side in sorted(sizes.items()):
            with self.subTest(name):
                with open(os.path.join(SITE, name), "rb") as f:
                    image = png.rgba(f.read())
                self.assertIsNotNone(image, "%s is not a PNG file" % name)
                w, h, rows = image
                self.assertEqual((w, h), (side, side), "%s's size" % name)
                px = lambda x, y: rows[y][4 * x:4 * x + 4]
                if name in ("icon-maskable-512.png", "apple-touch-icon.png"):
                    # Opaque all over: a launcher's mask, or iOS, puts its own
                    # colour under transparency.
                    self.assertTrue(all(px(x, y)[3] == 255 for y in range(h) for x in range(w)),
                                    "%s is not opaque all over" % name)
                if name == "icon-maskable-512.png":
                    # Outside the circle of 80% of the side only the background.
                    back = px(0, 0)
                    outside = [(x, y) for y in range(h) for x in range(w)
                               if math.hypot(x + 0.5 - w / 2, y + 0.5 - h / 2) > 0.4 * w and px(x, y) != back]
                    self.assertEqual(outside[:1], [], "the maskable icon's artwork out of the safe zone")
                drawn = next(mkicon.draw(size) if share is None else
                             mkicon.on_square(size, share, mkicon.WEB_BACKGROUND)
                             for icon, size, share in mkicon.WEB_ICONS if icon == name)
                quality = psnr(rows, drawn)
                print("%-22s %7.1f dB against the artwork" % (name, quality))
                self.assertGreaterEqual(quality, LEAST_PSNR, "%s against the artwork, in dB" % name)


if __name__ == "__main__":
    SITE, = checker.arguments(__doc__, 1)
    checker.run()
