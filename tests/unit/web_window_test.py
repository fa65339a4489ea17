"""The web window's one maker (resources/window.py), on a small window of
its own whose tab order is not its controls' order: the panel carries the
description's TabOrder for the page's Tab rule and gives the first tab stop
the focus, and the loader's copy is the page's markup."""
import json
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources"))
import window  # noqa: E402

DESCRIPTION = """object F: TForm1
  Caption = 'F'
  object Go: TButton
    Caption = '&Go'
    TabOrder = 1
  end
  object Lines: TListBox
    TabOrder = 0
  end
  object Stop: TButton
    Caption = 'Stop'
  end
end
"""


class Window(unittest.TestCase):
    def test_the_tab_order_is_the_descriptions(self):
        _, markup, _, _ = window.window(DESCRIPTION)
        self.assertIn('data-tab-order="Lines Go Stop"', markup)
        self.assertEqual(re.findall(r'data-name="(\w+)"[^>]* autofocus', markup), ["Lines"])

    def test_the_loader_carries_the_pages_markup(self):
        name, markup, _, _ = window.window(DESCRIPTION)
        text = window.library(DESCRIPTION)
        carried = json.loads(re.search(r"\$fibreWindows: (\{.*\}) \}\);", text).group(1))
        self.assertEqual(carried, {name: markup})


if __name__ == "__main__":
    unittest.main()
