"""Measures texts as the GTK program's widgets draw them, on the desktop of
the moment: run in the program's environment (its display, its GDK_DPI_SCALE),
it reads the interface font from the same XSETTINGS manager and lays each
text out with Pango in a widget of the kind that shows it, never shown.

    gtk_measure.py KIND TEXT [KIND TEXT ...]

prints one JSON object: "font", the interface font GTK sees, and "widths",
for each pair the least width in GTK's pixels that shows the text whole:
  list    a line of a list: the text in the tree view's font, with the
          cell renderer's padding before it and the gap between columns
  button  a button's caption: the text in its label's font, the button's
          padding and border on both sides
  label   a text on its own: the text in a label's font"""

import json
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402


def _text_width(widget, text):
    return widget.create_pango_layout(text).get_pixel_size()[0]


def _list(text):
    view = Gtk.TreeView()
    renderer = Gtk.CellRendererText()
    separator = view.style_get_property("horizontal-separator")
    # The gap is half before the cell and half after it; the padding comes
    # before the text, which is clipped at the cell's end.
    return _text_width(view, text) + renderer.get_property("xpad") + separator


def _button(text):
    button = Gtk.Button(label=text)
    ctx = button.get_style_context()
    state = ctx.get_state()
    pad, border = ctx.get_padding(state), ctx.get_border(state)
    chrome = pad.left + pad.right + border.left + border.right
    return _text_width(button.get_child(), text) + chrome


def _label(text):
    return _text_width(Gtk.Label(), text)


KINDS = {"list": _list, "button": _button, "label": _label}


def main(argv):
    pairs = list(zip(argv[0::2], argv[1::2]))
    widths = [KINDS[kind](text) for kind, text in pairs]
    print(json.dumps({"font": Gtk.Settings.get_default().get_property("gtk-font-name"), "widths": widths}))


if __name__ == "__main__":
    main(sys.argv[1:])
