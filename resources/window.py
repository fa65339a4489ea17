"""The main window as the page carries it before the program runs: the
markup and the style rules that the web backend would give the window
description's form and its controls (Form.cpp, ListBox.cpp, Button.cpp,
Control.cpp), so that the page's first bytes paint the finished window and
the program, once it runs, takes these elements over instead of making its
own. The page's own sheet places them: its security policy allows no style
attribute.

site.py writes them into the page; the web end-to-end scenarios check that
what they draw is what the program draws when it makes the window itself."""

import html
import json
import os

import formc

# The page's class names, as the backend has them (library.js).
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform", "web", "classes.json"),
          encoding="utf-8") as _f:
    CLASSES = json.load(_f)


def _split_caption(caption):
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


def _list(obj, rules):
    rules.append(_place(obj.name, obj))
    if obj.value("ItemHeight", 0) > 0:
        rules.append('[data-name="%s"] { --item-height: %dpx; }' % (obj.name, obj.value("ItemHeight")))
    label = obj.value("AccessibleName", "")
    # The page gives it the focus itself (the program does too once it
    # runs), so that the list is focused as the page opens.
    return ('<select class="%s" size="2" data-name="%s"%s autofocus><optgroup class="%s"></optgroup></select>'
            % (CLASSES["list"], obj.name, ' aria-label="%s"' % html.escape(label) if label else "",
               CLASSES["noLines"]))


def _button(obj, rules):
    rules.append(_place(obj.name, obj))
    before, key, after = _split_caption(obj.value("Caption", ""))
    caption = html.escape(before) + ("<u>%s</u>%s" % (html.escape(key), html.escape(after)) if key else "")
    access = ' accesskey="%s"' % html.escape(key.lower()) if key else ""
    label = obj.value("AccessibleName", "")
    return ('<button type="button" class="%s" data-name="%s"%s%s>%s</button>'
            % (CLASSES["button"], obj.name, access, ' aria-label="%s"' % html.escape(label) if label else "", caption))


CONTROLS = {"TListBox": _list, "TButton": _button}


def window(description):
    """(markup, style rules, title) of the description's form, from its
    text. The caption's id is the one the backend gives the first form."""
    form = formc.read_text(description)
    rules = ['.%s[data-name="%s"] > .%s { width: %dpx; height: %dpx; }'
             % (CLASSES["panel"], form.name, CLASSES["client"], form.value("ClientWidth", form.value("Width", 0)),
                form.value("ClientHeight", form.value("Height", 0)))]
    children = []
    for child in form.children:
        make = CONTROLS.get(child.cls)
        if make is None:
            raise formc.DescriptionError("the page has no markup for a %s (%s)" % (child.cls, child.name))
        children.append(make(child, rules))
    caption = form.value("Caption", "")
    markup = ('<section class="%(panel)s" aria-labelledby="form1-caption" data-name="%%s">'
              '<div class="%(caption)s" id="form1-caption">%%s</div><div class="%(client)s">%%s</div>'
              '<div class="%(status)s" role="status"></div></section>' % CLASSES
              % (form.name, html.escape(caption), "".join(children)))
    return markup, "\n".join(rules), caption
