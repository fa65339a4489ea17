"""The benchmark's bare pages (floor.html, baseline.html) with the panel's
places filled in: the places of the shipped window as the tests expect
them, from their one table (tests/layout.inc, as scenarios.py reads it), so
that the bare panel is the program's wherever the window description puts
its controls. Its importer has tests/e2e on its path."""

from string import Template

from scenarios import BUTTON_RECT, CLIENT_SIZE, LIST_RECT


def _at(r):
    return "left: %dpx; top: %dpx; width: %dpx; height: %dpx" % (r.x, r.y, r.w, r.h)


PLACES = {"client": "width: %dpx; height: %dpx" % CLIENT_SIZE, "list": _at(LIST_RECT), "button": _at(BUTTON_RECT)}


def page(path):
    """The text of the page at path, its $client, $list and $button the
    panel's client area, list and button."""
    with open(path, encoding="utf-8") as f:
        return Template(f.read()).substitute(PLACES)
