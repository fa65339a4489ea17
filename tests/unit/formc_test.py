"""The window description compiler: faults in the text are reported with
the file and line, and valid text gives the stream layout the reader
expects."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "resources"))
import formc  # noqa: E402


class Compile(unittest.TestCase):
    def test_values_take_the_smallest_encoding(self):
        data = formc.compile_text("object F: TF\n  A = 5\n  B = 300\n  C = -70000\n"
                                  "  D = 'it''s'\n  E = 'Я'\n  G = True\n  H = Go\nend\n")
        self.assertEqual(
            data,
            b"TPF0\x02TF\x01F"
            b"\x01A\x02\x05" b"\x01B\x03\x2c\x01" b"\x01C\x04\x90\xee\xfe\xff"
            b"\x01D\x06\x04it's" b"\x01E\x14\x02\x00\x00\x00\xd0\xaf"
            b"\x01G\x09" b"\x01H\x07\x02Go" b"\x00\x00")

    def test_integers_at_each_forms_edges(self):
        cases = [
            (127, b"\x02\x7f"), (128, b"\x03\x80\x00"), (-128, b"\x02\x80"), (-129, b"\x03\x7f\xff"),
            (32767, b"\x03\xff\x7f"), (32768, b"\x04\x00\x80\x00\x00"),
            (-32768, b"\x03\x00\x80"), (-32769, b"\x04\xff\x7f\xff\xff"),
            (2**31 - 1, b"\x04\xff\xff\xff\x7f"), (-(2**31), b"\x04\x00\x00\x00\x80"),
        ]
        for value, encoded in cases:
            with self.subTest(value=value):
                self.assertEqual(formc.compile_text("object F: TF\n  A = %d\nend\n" % value),
                                 b"TPF0\x02TF\x01F\x01A" + encoded + b"\x00\x00")

    def test_comment_lines_and_blank_lines_are_skipped(self):
        plain = formc.compile_text("object F: TF\n  A = 5\nend\n")
        commented = formc.compile_text("// the window\nobject F: TF\n\n    // its width\n  A = 5\n  //end\nend\n")
        self.assertEqual(commented, plain)

    def test_faults_name_the_line(self):
        cases = [
            ("object F: TF\n  A = 'open\nend\n", "x:2: badly quoted string"),
            ("object F: TF\n  A = 'it's'\nend\n", "x:2: badly quoted string"),
            ("object F: TF\n  A = 99999999999\nend\n", "x:2: integer out of range"),
            ("object F: TF\n  A = 2147483648\nend\n", "x:2: integer out of range"),
            ("object F: TF\n  A = -2147483649\nend\n", "x:2: integer out of range"),
            ("object F: TF\n  A = 1.5\nend\n", "x:2: cannot read the value"),
            ("object F: TF\n  A = 5 // five\nend\n", "x:2: cannot read the value"),
            ("object F: TF\n  object B: TB\n  end\n  A = 1\nend\n", "x:4: properties must come before"),
            ("object F: TF\n", "the root object is not closed"),
            ("end\n", "x:1: 'end' without 'object'"),
            ("object F: TF\nend\nobject G: TG\nend\n", "x:3: text after the root object"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                with self.assertRaises(formc.DescriptionError) as caught:
                    formc.compile_text(text, "x")
                self.assertIn(message, str(caught.exception))


if __name__ == "__main__":
    unittest.main()
