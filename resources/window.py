#!/usr/bin/env python3
"""The main window's markup, made from the window description: the one
maker of the elements the web backend's form and controls are (Form.cpp,
ListBox.cpp, Button.cpp in platform/web). The page carries them, with the
style rules that place them (site.py), so that its first bytes paint the
finished window; the loader carries the same markup (the library written
here), which the program puts in place of a page's window that is not its
own (a page of another release). Either way the program claims the
elements by their components' names and wires them up; it never makes
them. The page's own sheet places them: its security policy allows no
style attribute.

Tab and Shift+Tab go round the controls in the description's TabOrder,
which the panel carries (data-tab-order) for the page's one Tab rule
(index.html), and the first of them has the focus as the page opens.

    window.py DESCRIPTION LIBRARY   writes the loader's copy of the markup"""

import html
import json
import os
import sys

import formc

# The page's class names, as the backend has them (library.js).
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform", "web", "classes.json"),
          encoding="utf-8") as _f:
    CLASSES = json.load(_f)


def split_caption(caption):
    """The text before the access key, the key and the text after it, as
    the common part reads '&' marks ('&&' is one '&')."""
    text, key_at, i = "", None, 0
    while i < len(caption):
        if caption[i] != "&" or i + 1 == len(caption):
            text += caption[i]
        else:
            i += 1
            if caption[i] != "&" and key_at is None:
                key_at = len(text)
            text += caption[i]
        i += 1
    if key_at is None:
        return text, "", ""
    return text[:key_at], text[key_at], text[key_at + 1:]


def _place(name, obj):
    """The rule that puts a child at its stored place, its border included."""
    return '[data-name="%s"] { left: %dpx; top: %dpx; width: %dpx; height: %dpx; }' % (
        name, obj.value("Left", 0), obj.value("Top", 0), obj.value("Width", 0), obj.value("Height", 0))


def _label(obj):
    label = obj.value("AccessibleName", "")
    return ' aria-label="%s"' % html.escape(label) if label else ""


def _list(obj, rules, focus):
    rules.append(_place(obj.name, obj))
    if obj.value("ItemHeight", 0) > 0:
        rules.append('[data-name="%s"] { --item-height: %dpx; }' % (obj.name, obj.value("ItemHeight")))
    # The empty group is what the list shows with no lines (library.js says
    # why), with an empty label: HTML wants one on a group without a legend,
    # and an empty one names nothing.
    return ('<select class="%s" size="2" data-name="%s"%s%s><optgroup class="%s" label=""></optgroup></select>'
            % (CLASSES["list"], obj.name, _label(obj), focus, CLASSES["noLines"]))


def _button(obj, rules, focus):
    rules.append(_place(obj.name, obj))
    before, key, after = split_caption(obj.value("Caption", ""))
    caption = html.escape(before) + ("<u>%s</u>%s" % (html.escape(key), html.escape(after)) if key else "")
    access = ' accesskey="%s"' % html.escape(key.lower()) if key else ""
    return ('<button type="button" class="%s" data-name="%s"%s%s%s>%s</button>'
            % (CLASSES["button"], obj.name, access, _label(obj), focus, caption))


CONTROLS = {"TListBox": _list, "TButton": _button}


def tab_order(form):
    """The form's controls in Tab's order: by TabOrder, each defaulting to
    its place among its siblings, as the common part orders them."""
    return [c for _, c in sorted(enumerate(form.children), key=lambda ic: ic[1].value("TabOrder", ic[0]))]


def window(description):
    """(markup, style rules, title) of the description's form, from its
    text."""
    form = formc.read_text(description)
    rules = ['.%s[data-name="%s"] > .%s { width: %dpx; height: %dpx; }'
             % (CLASSES["panel"], form.name, CLASSES["client"], form.value("ClientWidth", form.value("Width", 0)),
                form.value("ClientHeight", form.value("Height", 0)))]
    order = tab_order(form)
    children = []
    for child in form.children:
        make = CONTROLS.get(child.cls)
        if make is None:
            raise formc.DescriptionError("the page has no markup for a %s (%s)" % (child.cls, child.name))
        # The page gives the first tab stop the focus itself, as the program
        # does once it shows the window.
        children.append(make(child, rules, " autofocus" if order and child is order[0] else ""))
    caption = form.value("Caption", "")
    caption_id = form.name.lower() + "-caption"
    markup = ('<section class="%(panel)s" aria-labelledby="%%s" data-name="%%s" data-tab-order="%%s">'
              '<div class="%(caption)s" id="%%s">%%s</div><div class="%(client)s">%%s</div>'
              '<div class="%(status)s" role="status"></div></section>' % CLASSES
              % (caption_id, form.name, " ".join(c.name for c in order), caption_id, html.escape(caption),
                 "".join(children)))
    return form.name, markup, "\n".join(rules), caption


def library(description):
    """The loader's copy of the window: a JavaScript library for the
    linker (--js-library), $fibreWindows by the form's name."""
    name, markup, _, _ = window(description)
    return ("// Written by the build from the window description (resources/window.py).\n"
            "mergeInto(LibraryManager.library, { $fibreWindows: %s });\n" % json.dumps({name: markup}))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as f:
        text = library(f.read())
    with open(sys.argv[2], "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
