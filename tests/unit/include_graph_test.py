"""The program's #include graph keeps its shape: among the common modules
(a header and its source, platform/X.h and platform/X.cpp, and the
program's own files) the only circle is Application and Form, which need
each other; a common file includes no backend's header; and a backend file
includes only common headers and its own backend's."""
import os
import re
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
# The program's own code, and the class library's common part.
COMMON = ["identification", "shell", "platform"]
BACKENDS = ["gtk", "scripted", "web", "win32"]
# The one circle the design has: the application owns the forms, and a form
# asks the application whether it may close and ends it as the main window.
ALLOWED_CIRCLE = {"platform/Application", "platform/Form"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def includes(root):
    """Each C++ file under root (relative to it, folders COMMON and
    platform's backends) and the quoted includes it has."""
    found = {}
    folders = COMMON + ["platform/" + b for b in BACKENDS]
    for folder in folders:
        path = os.path.join(root, folder)
        for name in sorted(os.listdir(path)):
            if name.endswith((".h", ".cpp")):
                with open(os.path.join(path, name), encoding="utf-8") as f:
                    found[folder + "/" + name] = INCLUDE.findall(f.read())
    return found


def module(path):
    return os.path.splitext(path)[0]


def common_graph(files):
    """Module -> the modules it includes, among the common files."""
    graph = {}
    for path, incs in files.items():
        if os.path.dirname(path) in COMMON:
            graph.setdefault(module(path), set()).update(
                module(i) for i in incs if os.path.dirname(i) in COMMON and module(i) != module(path))
    return graph


def circles(graph):
    """The strongly connected parts of more than one module (Tarjan's)."""
    index, low, stack, on, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = set()
            while True:
                w = stack.pop()
                on.discard(w)
                part.add(w)
                if w == v:
                    break
            if len(part) > 1:
                found.append(part)

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


def faults(root):
    """What breaks the rules, one line each."""
    files = includes(root)
    found = []
    graph = common_graph(files)
    if not ALLOWED_CIRCLE <= set(graph):
        found.append("no %s among the common modules" % " or ".join(sorted(ALLOWED_CIRCLE)))
    for part in circles(graph):
        if part != ALLOWED_CIRCLE:
            found.append("a circle of includes among %s" % ", ".join(sorted(part)))
    for path, incs in files.items():
        folder = os.path.dirname(path)
        for inc in incs:
            inside = os.path.dirname(inc)
            if folder in COMMON and inside.startswith("platform/"):
                found.append("%s, a common file, includes the backend header %s" % (path, inc))
            elif folder.startswith("platform/") and inside not in ("platform", folder):
                found.append("%s includes %s, neither a common header nor its own backend's" % (path, inc))
    return found


class IncludeGraph(unittest.TestCase):
    def test_the_program_keeps_the_rules(self):
        self.assertEqual(faults(ROOT), [])


if __name__ == "__main__":
    unittest.main()
