#!/usr/bin/env python3
"""The worker's release identity, as the site's writer makes it from small
stand-ins of the page, window description, loader, module, manifest and
icons: the same files
give the same identity, and a change to any file of the site, or to the
version, gives a new one, so that browsers install the new release.

usage: release_test.py SITE_WRITER WORKER"""

import importlib.util
import os
import re
import tempfile
import unittest

import checker

WRITER = WORKER = None
INPUTS = {
    "page": '<!DOCTYPE html>\n<html>\n<head>\n<meta charset="utf-8">\n<title></title>\n'
            '<style>p {}</style>\n</head>\n'
            '<body>\n<main></main>\n<script>add("fibreid.js", "fibreid.wasm");</script>\n</body>\n</html>\n',
    "form": "object F: TForm1\n  Caption = 'F'\n  object B: TButton\n    Caption = 'Go'\n  end\nend\n",
    "loader.js": "console.log(1);\n", "module": "\0asm", "manifest": "{}\n",
    "icons/a.png": "icon", "icons/b.png": "other icon"}


class ReleaseIdentity(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        found = importlib.util.spec_from_file_location("site_writer", WRITER)
        cls.writer = importlib.util.module_from_spec(found)
        found.loader.exec_module(cls.writer)
        cls.work = tempfile.mkdtemp(prefix="fibre-release-")
        cls.first = cls.release()

    @classmethod
    def release(cls, version="1.0.0", **changed):
        for name, text in dict(INPUTS, **changed).items():
            path = os.path.join(cls.work, name.replace("_", "/"))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        site = os.path.join(cls.work, "site")
        cls.writer.main(*[os.path.join(cls.work, n) for n in ("page", "form", "loader.js", "module", "manifest")],
                        WORKER,
                        os.path.join(cls.work, "icons"), version, site)
        with open(os.path.join(site, "sw.js")) as f:
            return re.search(r'^const RELEASE = "(.+)";$', f.read(), re.M).group(1)

    def test_the_same_files_give_the_same_release(self):
        self.assertEqual(self.release(), self.first)

    def test_a_change_gives_a_new_release(self):
        for what, changed in [("the version", {"version": "1.0.1"}),
                              ("the page", {"page": INPUTS["page"].replace("p {}", "p { margin: 0 }")}),
                              ("the window", {"form": INPUTS["form"].replace("'Go'", "'Stop'")}),
                              ("the loader", {"loader.js": "console.log(2);\n"}), ("the module", {"module": "\0asm\1"}),
                              ("the manifest", {"manifest": '{"a": 1}\n'}), ("an icon", {"icons_b.png": "changed"})]:
            with self.subTest(what):
                self.assertNotEqual(self.release(**changed), self.first, "the release with %s changed" % what)

    def test_the_release_starts_with_the_version(self):
        self.assertTrue(self.first.startswith("1.0.0+"), self.first)


if __name__ == "__main__":
    WRITER, WORKER = checker.arguments(__doc__, 2)
    checker.run()
