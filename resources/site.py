#!/usr/bin/env python3
"""Writes the static site: the page, which carries the main window drawn
from the window description (window.py) and the loader's element; the
loader and the module, as files of their own, which the page's own script
asks for together once the window shows, so that the page's first bytes
paint the window and the module is compiled as it streams in;
the manifest and icons that make it an app; and the service worker that
keeps it all for offline use. Whatever else was in the folder from an
earlier build goes.

The page gets a Content-Security-Policy that allows exactly its own inline
script and style elements (by their hashes), scripts of its own site (the
loader), the module's compilation, and files of its own site; the worker
gets the release's identity (VERSION and a hash of every other file of the
site) and the list of files to keep.

usage: site.py PAGE DESCRIPTION LOADER MODULE MANIFEST WORKER ICONS_DIR VERSION SITE_DIR"""

import base64
import hashlib
import json
import os
import re
import shutil
import sys

import window

PAGE = "index.html"
MANIFEST = "fibreid.webmanifest"
WORKER = "sw.js"


def _one(page, old, new, what):
    if page.count(old) != 1:
        sys.exit("the page has no single %s for %s" % (old, what))
    return page.replace(old, new)


def _with_window(page, description_path, loader, module):
    """The page with the window in its main landmark, the rules that place
    its controls at the end of its style sheet and its caption as the
    page's title, as the program gives them; and the names of the loader
    and of the module, which the page's script asks for together."""
    with open(description_path, encoding="utf-8") as f:
        _, markup, rules, title = window.window(f.read())
    page = _one(page, "<main></main>", "<main>" + markup + "</main>", "the window")
    page = _one(page, "</style>", "  /* The window's places, from its description. */\n  " +
                rules.replace("\n", "\n  ") + "\n</style>", "the window's places")
    page = _one(page, "<title></title>", "<title>%s</title>" % title.replace("&", "&amp;").replace("<", "&lt;"),
                "the title")
    page = _one(page, '"fibreid.js"', json.dumps(loader), "the loader's name")
    return _one(page, '"fibreid.wasm"', json.dumps(module), "the module's name")


def _hashes(page, tag):
    """The CSP sources of the page's inline elements of that tag: each
    element's text, exactly as between its tags, by its SHA-256."""
    found = re.findall(r"<%s>(.*?)</%s>" % (tag, tag), page, re.S)
    if re.search(r"<%s\s[^>]*>" % tag, page):
        sys.exit("the page has a %s element with attributes, which the policy does not cover" % tag)
    return ["'sha256-%s'" % base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode("ascii")
            for text in found]


def _with_policy(page):
    """The page with its policy first in the head, before anything it
    governs. The module is compiled from bytes ('wasm-unsafe-eval'); the
    program's icon is a data: address it makes from its own resource."""
    markup = re.sub(r"<(script|style)>.*?</\1>", "", page, flags=re.S)
    if re.search(r"<[^>]*\sstyle=", markup):
        sys.exit("the page has a style attribute, which the policy does not allow")
    policy = "; ".join([
        "default-src 'self'",
        "script-src 'self' %s 'wasm-unsafe-eval'" % " ".join(_hashes(page, "script")),
        "style-src %s" % " ".join(_hashes(page, "style")),
        "img-src 'self' data:",
        "worker-src 'self'",
        "manifest-src 'self'",
        "object-src 'none'",
        "base-uri 'none'",
        "form-action 'none'",
    ])
    charset = '<meta charset="utf-8">\n'
    if page.count(charset) != 1:
        sys.exit("the page has no single %r to put its policy after" % charset.strip())
    meta = '<meta http-equiv="Content-Security-Policy" content="%s">\n' % policy
    return page.replace(charset, charset + meta)


def _worker(template, files, version, site):
    """The worker script with its release and files written in."""
    digest = hashlib.sha256()
    for name in sorted(files):
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        digest.update(b"%s %d\n" % (name.encode("utf-8"), len(data)))
        digest.update(data)
    release = "%s+%s" % (version, digest.hexdigest()[:16])
    # The page is kept as the folder itself, the address the app opens at.
    kept = ["./" if name == PAGE else name for name in sorted(files)]
    out = template
    for line, value in (('const RELEASE = "";', json.dumps(release)), ("const FILES = [];", json.dumps(kept))):
        if out.count(line + "\n") != 1:
            sys.exit("the worker's script has no single line %r for the build to write" % line)
        out = out.replace(line + "\n", line.split("=")[0] + "= " + value + ";\n")
    return out


def main(page_path, description_path, loader_path, module_path, manifest_path, worker_path, icons, version, site):
    loader, module = os.path.basename(loader_path), os.path.basename(module_path)
    with open(page_path, encoding="utf-8") as f:
        page = _with_policy(_with_window(f.read(), description_path, loader, module))
    shutil.rmtree(site, ignore_errors=True)
    os.makedirs(site)
    icon_names = sorted(os.listdir(icons))
    files = [PAGE, loader, module, MANIFEST] + icon_names
    for name in icon_names:
        shutil.copyfile(os.path.join(icons, name), os.path.join(site, name))
    for path, name in ((manifest_path, MANIFEST), (loader_path, loader), (module_path, module)):
        shutil.copyfile(path, os.path.join(site, name))
    with open(os.path.join(site, PAGE), "w", encoding="utf-8", newline="\n") as f:
        f.write(page)
    with open(worker_path, encoding="utf-8") as f:
        worker = _worker(f.read(), files, version, site)
    with open(os.path.join(site, WORKER), "w", encoding="utf-8", newline="\n") as f:
        f.write(worker)


if __name__ == "__main__":
    if len(sys.argv) != 10:
        sys.exit(__doc__)
    main(*sys.argv[1:])
