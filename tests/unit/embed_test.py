"""The resource linker: each NAME=FILE becomes a named array of the file's
bytes, and an argument that is not NAME=FILE stops it before it writes."""
import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stderr

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "resources"))
import embed  # noqa: E402


class Embed(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.out = os.path.join(self.dir.name, "out.cpp")
        self.data = os.path.join(self.dir.name, "data.bin")
        with open(self.data, "wb") as f:
            f.write(bytes([0, 7, 255]))

    def tearDown(self):
        self.dir.cleanup()

    def test_entries_become_named_arrays_of_their_bytes(self):
        self.assertEqual(embed.main(["embed.py", self.out, "TFORM1=" + self.data]), 0)
        with open(self.out, encoding="utf-8") as f:
            text = f.read()
        self.assertIn("const std::uint8_t kData0[] = {\n    0, 7, 255,\n};", text)
        self.assertIn('{"TFORM1", kData0},', text)

    def test_an_entry_without_a_name_is_refused(self):
        for entry in [self.data, "TFORM1"]:
            with self.subTest(entry=entry):
                err = io.StringIO()
                with redirect_stderr(err):
                    self.assertEqual(embed.main(["embed.py", self.out, "A=" + self.data, entry]), 2)
                self.assertIn("is not NAME=FILE", err.getvalue())
                self.assertFalse(os.path.exists(self.out))


if __name__ == "__main__":
    unittest.main()
