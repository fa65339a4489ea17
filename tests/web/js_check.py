#!/usr/bin/env python3
"""The web edition's JavaScript as prettier formats it and with nothing
eslint finds (configs beside this file, the tools pinned in its lockfile):
the web backend's library, the service worker, these tests' configs, the
functions the end-to-end drivers run in the page (tests/e2e/js), and the
page's own scripts, each inline script element of index.html taken out of
the page (less the page's indent) as a file of its own, named after the
page and its place there, and its findings told at the page's lines. And
no Python file of the tests holds JavaScript of more than a line in a
string, where neither tool sees it.

usage: js_check.py PROJECT_DIR"""

import ast
import glob
import json
import os
import re
import subprocess
import sys
import tempfile
import textwrap

here = os.path.dirname(os.path.abspath(__file__))
BIN = os.path.join(here, "node_modules", ".bin")
FILES = ["platform/web/library.js", "platform/web/sw.js", "tests/web/eslint.config.mjs"]
PAGE = "platform/web/index.html"
# The end-to-end drivers' functions run in the page.
DRIVERS_JS = "tests/e2e/js/*.js"

# What marks a Python string as JavaScript: an arrow function, a function,
# the page's document or global object, a listener, a declaration.
JAVASCRIPT = re.compile("|".join([r"=>", r"\bfunction\b\s*\w*\s*\(", r"\bdocument\.\w", r"\bglobalThis\b",
                                  r"\.querySelector(All)?\(", r"\baddEventListener\(", r"^\s*(const|let) \w+ ="]), re.M)


def page_scripts(page):
    """(first line in the page, text) of each inline script element."""
    found = []
    for m in re.finditer(r"<script>\n(.*?)</script>", page, re.S):
        found.append((page.count("\n", 0, m.start(1)) + 1, textwrap.dedent(m.group(1))))
    return found


def class_names(project, page):
    """What names or classes the library and the sheet use that classes.json
    does not have."""
    with open(os.path.join(project, "platform/web/classes.json"), encoding="utf-8") as f:
        classes = json.load(f)
    with open(os.path.join(project, FILES[0]), encoding="utf-8") as f:
        taken = set(re.findall(r"\bCLASSES\.(\w+)", f.read()))
    sheet = "".join(re.findall(r"<style>(.*?)</style>", page, re.S))
    styled = set(re.findall(r"\.([A-Za-z_][\w-]*)", re.sub(r"/\*.*?\*/|\{[^}]*\}", "", sheet, flags=re.S)))
    return (["CLASSES.%s in %s" % (n, FILES[0]) for n in sorted(taken - set(classes))] +
            [".%s in the sheet of %s" % (c, PAGE) for c in sorted(styled - set(classes.values()))])


def python_javascript(project):
    """Where a Python file of the tests holds a string of JavaScript that
    spans lines (pieces joined across lines too), with its first line; a
    docstring is no such string."""
    found = []
    for path in sorted(glob.glob(os.path.join(project, "tests", "**", "*.py"), recursive=True)):
        if "node_modules" in path.split(os.sep):
            continue
        with open(path, encoding="utf-8") as f:
            tree = ast.parse(f.read(), path)
        docstrings = {id(body[0].value) for node in ast.walk(tree) for body in [getattr(node, "body", None)]
                      if isinstance(body, list) and body and isinstance(body[0], ast.Expr)}
        for node in ast.walk(tree):
            if isinstance(node, ast.JoinedStr):
                text = "".join(v.value for v in node.values if isinstance(v, ast.Constant))
            elif isinstance(node, ast.Constant) and isinstance(node.value, str) and id(node) not in docstrings:
                text = node.value
            else:
                continue
            if node.end_lineno > node.lineno and JAVASCRIPT.search(text):
                found.append((os.path.relpath(path, project), node.lineno))
    return ["%s:%d" % place for place in sorted(found)]


def run(tool, *args, cwd):
    path = os.path.join(BIN, tool)
    if not os.path.exists(path):
        sys.exit("no %s in tests/web/node_modules: run tools/setup.sh" % tool)
    return subprocess.run([path, *args], cwd=cwd, capture_output=True, text=True)


def main(project):
    with open(os.path.join(project, PAGE), encoding="utf-8") as f:
        page = f.read()
    scripts = page_scripts(page)
    if not scripts:
        sys.exit("%s has no inline script" % PAGE)
    failed = []
    unknown = class_names(project, page)
    if unknown:
        failed.append("class names that platform/web/classes.json does not have: " + ", ".join(unknown))
    inline = python_javascript(project)
    if inline:
        failed.append("JavaScript of more than a line in a Python string, which neither prettier nor eslint sees "
                      "(a function of its own in %s, read by the driver, takes it): %s"
                      % (DRIVERS_JS, ", ".join(inline)))
    # The page's scripts beside the page in a copy of the files' folders, so
    # that the configs' file patterns hold for them as for the rest.
    with tempfile.TemporaryDirectory(prefix="fibre-js-") as work:
        names = []
        drivers_js = sorted(os.path.relpath(p, project) for p in glob.glob(os.path.join(project, DRIVERS_JS)))
        for name in FILES + drivers_js:
            os.makedirs(os.path.join(work, os.path.dirname(name)), exist_ok=True)
            with open(os.path.join(project, name), encoding="utf-8") as src, \
                    open(os.path.join(work, name), "w", encoding="utf-8") as dst:
                dst.write(src.read())
            names.append(name)
        where = {}
        for line, text in scripts:
            name = "%s.%d.js" % (PAGE, line)
            with open(os.path.join(work, name), "w", encoding="utf-8") as f:
                f.write(text)
            names.append(name)
            where[name] = line
        config = os.path.join(here, "prettier.json")
        out = run("prettier", "--config", config, "--no-editorconfig", "--list-different", *names, cwd=work)
        if out.returncode:
            failed.append("not as prettier formats them (tests/web/node_modules/.bin/prettier --config %s "
                          "--write FILE):\n%s%s" % (config, out.stdout, out.stderr))
        out = run("eslint", "--config", os.path.join(here, "eslint.config.mjs"), "--format", "json", *names,
                  cwd=work)
        if out.returncode:
            found = []
            try:
                results = json.loads(out.stdout)
            except ValueError:
                results = []
                found.append(out.stdout + out.stderr)
            for r in results:
                name = os.path.relpath(r["filePath"], work)
                for m in r["messages"]:
                    # A page script's findings at the page's own lines.
                    line = m.get("line", 1) + where[name] - 1 if name in where else m.get("line", 1)
                    found.append("%s:%d:%d: %s (%s)" % (PAGE if name in where else name, line, m.get("column", 1),
                                                        m["message"], m.get("ruleId")))
            failed.append("what eslint finds:\n" + "\n".join(found))
    for f in failed:
        print(f)
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
