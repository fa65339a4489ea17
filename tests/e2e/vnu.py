"""The Nu HTML checker, from npm's vnu-jar (tools/setup.sh installs it in
tests/web), run by Debian's Java: what it finds wrong in HTML documents,
the site's page as served or a page as a browser has it."""

import json
import os
import shutil
import subprocess
import tempfile

JAR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web", "node_modules", "vnu-jar", "build",
                   "dist", "vnu.jar")


def errors(documents):
    """The checker's errors in each document ({name: HTML text}), as
    "name line.column: message", from one run of the checker (Java takes a
    second to start). Its warnings and notes are left out: among them it
    says that the page's inline script and style break its security policy,
    as it does not read their hashes."""
    if not shutil.which("java"):
        raise AssertionError("no java to run the Nu HTML checker: install tools/debian-packages.txt")
    if not os.path.exists(JAR):
        raise AssertionError("no vnu-jar in tests/web/node_modules: run tools/setup.sh")
    with tempfile.TemporaryDirectory(prefix="fibre-vnu-") as work:
        names = {}
        for name, text in documents.items():
            path = os.path.join(work, "%d.html" % len(names))
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            names["file:" + path] = name
        run = subprocess.run(["java", "-jar", JAR, "--errors-only", "--format", "json", "--stdout"]
                             + [url[len("file:"):] for url in names], capture_output=True, text=True, timeout=120)
    if run.returncode not in (0, 1):
        raise AssertionError("the Nu HTML checker failed (exit code %d): %s" % (run.returncode, run.stderr))
    return ["%s %s.%s: %s" % (names.get(m.get("url"), m.get("url")), m.get("lastLine", "?"), m.get("firstColumn", "?"),
                              m["message"]) for m in json.loads(run.stdout)["messages"]]
