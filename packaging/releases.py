#!/usr/bin/env python3
"""Reads RELEASES, the list of the project's releases, and writes what the
packages say of them:

    releases.py RELEASES VERSION changelog MAINTAINER OUT   the Debian changelog
    releases.py RELEASES VERSION metainfo OUT               AppStream's <releases>
    releases.py RELEASES VERSION check                      the list alone

VERSION is the version being built; it must be the newest entry's, so that
no package goes out saying nothing of its own release. Every problem with
the list ends the build with a message naming its line."""

import datetime
import email.utils
import re
import sys
import textwrap
import xml.sax.saxutils

HEAD = re.compile(r"(\d+)\.(\d+)\.(\d+) (\d{4}-\d\d-\d\d)")


class Release:
    def __init__(self, version, date, line):
        self.version, self.date, self.line = version, date, line
        self.changes = []  # each one paragraph, its lines joined


def read(path):
    """The entries of PATH, newest first, checked."""
    releases = []
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()

    def fail(number, why):
        sys.exit("%s:%d: %s" % (path, number, why))

    for number, line in enumerate(lines, 1):
        if line.startswith("#") or not line.strip():
            continue
        if line.startswith("- "):
            if not releases:
                fail(number, "a change before the first release's line")
            releases[-1].changes.append(line[2:].strip())
        elif line.startswith("  ") and releases and releases[-1].changes:
            releases[-1].changes[-1] += " " + line.strip()
        elif HEAD.fullmatch(line):
            m = HEAD.fullmatch(line)
            try:
                date = datetime.date.fromisoformat(m.group(4))
            except ValueError:
                fail(number, "%s is no date" % m.group(4))
            release = Release("%s.%s.%s" % m.group(1, 2, 3), date, number)
            if releases:
                newer = releases[-1]
                if not newer.changes:
                    fail(newer.line, "release %s says nothing of what changed" % newer.version)
                key = tuple(int(n) for n in m.group(1, 2, 3))
                if key >= tuple(int(n) for n in newer.version.split(".")):
                    fail(number, "release %s is not older than %s above it: the newest comes first"
                         % (release.version, newer.version))
                if date > newer.date:
                    fail(number, "release %s is dated after %s above it" % (release.version, newer.version))
            releases.append(release)
        else:
            fail(number, 'neither "VERSION YYYY-MM-DD", nor a "- " change, nor its continuation '
                 'indented by two spaces: %r' % line)
    if not releases:
        sys.exit("%s: no release in it" % path)
    if not releases[-1].changes:
        fail(releases[-1].line, "release %s says nothing of what changed" % releases[-1].version)
    return releases


def of(path, version):
    releases = read(path)
    if releases[0].version != version:
        if any(r.version == version for r in releases):
            sys.exit("%s: version %s is not the newest entry (%s is)" % (path, version, releases[0].version))
        sys.exit("%s: version %s has no entry: add one at the top, above %s" % (path, version, releases[0].version))
    return releases


def changelog(releases, maintainer):
    """Debian's changelog format (deb-changelog(5)), every release."""
    out = []
    for r in releases:
        when = datetime.datetime.combine(r.date, datetime.time(), datetime.timezone.utc)
        out.append("fibreid (%s) unstable; urgency=medium\n\n" % r.version)
        for change in r.changes:
            out.append(textwrap.fill(change, 80, initial_indent="  * ", subsequent_indent="    ") + "\n")
        out.append("\n -- %s  %s\n\n" % (maintainer, email.utils.format_datetime(when)))
    return "".join(out).rstrip("\n") + "\n"


def metainfo(releases):
    """AppStream's <releases>, every release with its changes, indented as
    in the metainfo file it goes into."""
    out = ["<releases>"]
    for r in releases:
        out.append('    <release version="%s" date="%s">' % (r.version, r.date.isoformat()))
        out.append("      <description>")
        out.append("        <ul>")
        for change in r.changes:
            out.append("          <li>%s</li>" % xml.sax.saxutils.escape(change))
        out.append("        </ul>")
        out.append("      </description>")
        out.append("    </release>")
    out.append("  </releases>")
    return "\n".join(out)


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    path, version, what = argv[1:4]
    releases = of(path, version)
    if what == "changelog" and len(argv) == 6:
        text, out = changelog(releases, argv[4]), argv[5]
    elif what == "metainfo" and len(argv) == 5:
        text, out = metainfo(releases), argv[4]
    elif what == "check" and len(argv) == 4:
        return
    else:
        sys.exit(__doc__)
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main(sys.argv)
