#!/usr/bin/env python3
"""Writes the site: the page with the loader and the module written into its
script element, so that the browser has the whole program with the page and
asks the server for nothing more. Whatever else was in the folder from an
earlier build goes, so that the site is this one file.

usage: inline.py PAGE LOADER MODULE SITE_DIR"""

import base64
import os
import shutil
import sys


def main(page_path, loader_path, module_path, site):
    with open(page_path, encoding="utf-8") as f:
        page = f.read()
    with open(loader_path, encoding="utf-8") as f:
        loader = f.read()
    with open(module_path, "rb") as f:
        module = base64.b64encode(f.read()).decode("ascii")
    # Inside a script element the parser ends the script at "</script" and
    # reads on differently after "<!--"; the loader has neither, so it goes
    # in as it is rather than escaped.
    for bad in ("</script", "<!--"):
        if bad in loader.lower():
            sys.exit("%s has %r, which would end or change the page's script element" % (loader_path, bad))
    element = '<script src="%s"></script>' % os.path.basename(loader_path)
    if page.count(element) != 1:
        sys.exit("%s has no single %s to write the loader into" % (page_path, element))
    # The loader takes the module's bytes as they are, instead of fetching
    # them, when it finds them in Module.wasmBinary; decoding base64 natively
    # is many times faster than a loop, where the browser can.
    prologue = ("var Module = { wasmBinary: (s => Uint8Array.fromBase64 ? Uint8Array.fromBase64(s)"
                " : Uint8Array.from(atob(s), c => c.charCodeAt(0)))(\"%s\") };\n" % module)
    page = page.replace(element, "<script>\n" + prologue + loader + "</script>")
    shutil.rmtree(site, ignore_errors=True)
    os.makedirs(site)
    with open(os.path.join(site, "index.html"), "w", encoding="utf-8", newline="\n") as f:
        f.write(page)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
