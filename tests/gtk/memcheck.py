"""Runs an end-to-end command whose program starts under valgrind's memcheck
(each process writing its XML report into FOLDER) and fails on any invalid
access, use of uninitialised memory or bad free anywhere, and on any
definitely lost block whose allocation stack passes through our own code:

    memcheck.py FOLDER SOURCE_DIR -- COMMAND...

The toolkit's own losses (one-time caches, its accessibility bridge) are
not ours to fix and do not count."""

import glob
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET


def frames(error):
    stack = error.find("stack")
    return [] if stack is None else stack.findall("frame")


def ours(frame, source_dir):
    d = frame.findtext("dir") or ""
    return d == source_dir or d.startswith(source_dir + os.sep)


def describe(error):
    lines = [error.findtext("kind") + ": " + (error.findtext("xwhat/text") or error.findtext("what") or "")]
    for f in frames(error):
        where = f.findtext("fn") or f.findtext("obj") or "?"
        if f.findtext("file"):
            where += " (%s:%s)" % (f.findtext("file"), f.findtext("line"))
        lines.append("    " + where)
    return "\n".join(lines)


def faults(path, source_dir):
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as e:
        return ["%s: unreadable report (%s); did the process end under valgrind?" % (path, e)]
    found = []
    for error in root.findall("error"):
        kind = error.findtext("kind") or ""
        if kind.startswith("Leak_"):
            if kind == "Leak_DefinitelyLost" and any(ours(f, source_dir) for f in frames(error)):
                found.append(describe(error))
        else:
            found.append(describe(error))
    return found


def main(argv):
    folder, source_dir, sep, command = argv[0], os.path.realpath(argv[1]), argv[2], argv[3:]
    if sep != "--" or not command:
        sys.exit(__doc__)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    status = subprocess.call(command)
    reports = sorted(glob.glob(os.path.join(folder, "*.xml")))
    if not reports:
        print("memcheck: no program ran under valgrind")
        return 1
    bad = [f for r in reports for f in faults(r, source_dir)]
    for f in bad:
        print("memcheck: " + f)
    print("memcheck: %d reports, %d faults of ours" % (len(reports), len(bad)))
    return 1 if bad or status else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
