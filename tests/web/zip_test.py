#!/usr/bin/env python3
"""The web release as tools/package.sh packs it: fibreid_VERSION_web.zip
holds every file of the site it built, each at the top of the zip (unpacked
into a server's folder, the page is at that folder's address), with the
site's bytes, mode 644 and the release's time stamp. package.sh runs in a
copy of the source tree, as it empties the tree's dist/.

usage: zip_test.py SOURCE VERSION"""

import os
import sys
import tempfile
import time
import unittest
import zipfile

import checker

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "package"))
from release import copy_tracked, release_env  # noqa: E402
from reproducible import build  # noqa: E402

SOURCE = VERSION = None


class WebZip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        env = release_env(SOURCE)
        cls.epoch = int(env["SOURCE_DATE_EPOCH"])
        tree = tempfile.TemporaryDirectory(prefix="fibre-web-zip-")
        cls.addClassCleanup(tree.cleanup)
        copy_tracked(SOURCE, tree.name)
        cls.dist, cls.made = build(tree.name, ["web"], env, 0o022)
        site = os.path.join(tree.name, "build", "release-web", "site")
        cls.site = {os.path.relpath(os.path.join(folder, name), site): os.path.join(folder, name)
                    for folder, _, names in os.walk(site) for name in names}

    def setUp(self):
        name = "fibreid_%s_web.zip" % VERSION
        self.assertEqual(self.made, [name], "what package.sh web made")
        self.zip = zipfile.ZipFile(os.path.join(self.dist, name))
        self.addCleanup(self.zip.close)

    def test_holds_the_sites_files_at_its_top(self):
        self.assertEqual(sorted(self.zip.namelist()), sorted(self.site))
        for m in self.zip.infolist():
            if m.filename in self.site:
                with open(self.site[m.filename], "rb") as f:
                    self.assertEqual(self.zip.read(m), f.read(), "%s in the zip is not the site's" % m.filename)

    def test_modes_and_time_stamps_are_the_releases(self):
        # A zip's times go in two-second steps, the odd second rounded down.
        stamp = time.gmtime(self.epoch - self.epoch % 2)[:6]
        for m in self.zip.infolist():
            self.assertEqual(m.date_time, stamp, "%s's time stamp" % m.filename)
            self.assertEqual(oct(m.external_attr >> 16), oct(0o100644), "%s's mode" % m.filename)


if __name__ == "__main__":
    SOURCE, VERSION = checker.arguments(__doc__, 2)
    SOURCE = os.path.abspath(SOURCE)
    checker.run()
