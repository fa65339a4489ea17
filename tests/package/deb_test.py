"""Builds the Debian package with CPack and checks it as a user and Debian's
tools meet it: its name and control fields, the exact list of files it
installs with their modes, lintian, the desktop entry and AppStream data
through their validators, the documents, and that `cmake --install` lays out
the same files under any other prefix.

    deb_test.py --build DIR --source DIR --version V --app-id ID --release-date D --out DIR

Leaves the package in --out for the test that installs and starts it."""

import argparse
import email.utils
import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

ICON_DIRS = ["share/icons/hicolor/%dx%d/apps" % (s, s) for s in (16, 32, 48, 64, 128, 256)]


def expected_files(app_id):
    """What the package installs under its prefix: (path, mode), folders
    ending in '/'."""
    files = [
        ("bin/fibreid", 0o755),
        ("share/applications/%s.desktop" % app_id, 0o644),
        ("share/metainfo/%s.metainfo.xml" % app_id, 0o644),
        ("share/doc/fibreid/README.md", 0o644),
        ("share/doc/fibreid/copyright", 0o644),
        ("share/doc/fibreid/changelog.gz", 0o644),
        ("share/man/man1/fibreid.1.gz", 0o644),
    ] + [("%s/%s.png" % (d, app_id), 0o644) for d in ICON_DIRS]
    folders = set()
    for path, _ in files:
        parts = path.split("/")[:-1]
        for i in range(1, len(parts) + 1):
            folders.add("/".join(parts[:i]) + "/")
    return sorted(files + [(f, 0o755) for f in folders])


failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL " + what, flush=True)


def check_eq(actual, expected, what):
    check(actual == expected, "%s: expected %r, got %r" % (what, expected, actual))


def run(*argv, **kw):
    return subprocess.run(list(argv), capture_output=True, text=True, **kw)


def package_listing(deb):
    """(path, mode, owner, "YYYY-MM-DD HH:MM" in UTC) of each entry of the
    package's data."""
    out = run("dpkg-deb", "--contents", deb, check=True, env=dict(os.environ, TZ="UTC")).stdout
    found = []
    for line in out.splitlines():
        perms, owner, _size, day, minute, path = line.split(None, 5)
        mode = sum(1 << (8 - i) for i, c in enumerate(perms[1:10]) if c != "-")
        found.append((path, mode, owner, day + " " + minute))
    return found


def tree_listing(prefix):
    found = []
    for base, dirs, files in os.walk(prefix):
        for n in dirs:
            p = os.path.join(base, n)
            found.append((os.path.relpath(p, prefix) + "/", os.stat(p).st_mode & 0o777))
        for n in files:
            p = os.path.join(base, n)
            found.append((os.path.relpath(p, prefix), os.stat(p).st_mode & 0o777))
    return sorted(found)


def check_control(deb, opts):
    fields = {}
    for line in run("dpkg-deb", "--field", deb, check=True).stdout.splitlines():
        if not line.startswith(" "):
            name, _, value = line.partition(":")
            fields[name] = value.strip()
    arch = run("dpkg", "--print-architecture", check=True).stdout.strip()
    for name, want in [("Package", "fibreid"), ("Version", opts.version), ("Architecture", arch),
                       ("Section", "education"), ("Priority", "optional")]:
        check_eq(fields.get(name), want, "control field %s" % name)
    check(re.fullmatch(r"The fibreid developers <[^<>@ ]+@[^<>@ ]+>", fields.get("Maintainer", "")),
          "the maintainer is not the project with an address: %r" % fields.get("Maintainer"))
    # Computed from the binary: the toolkit and the C and C++ libraries, each
    # with the lowest version the binary needs.
    depends = fields.get("Depends", "")
    for lib in ("libgtk-3-0", "libglib2.0-0", "libc6", "libstdc++6"):
        check(re.search(r"(^|, )%s \(>= [^)]+\)" % re.escape(lib), depends),
              "Depends lacks %s with a version: %r" % (lib, depends))
    description = run("dpkg-deb", "--field", deb, "Description", check=True).stdout.splitlines()
    check(description and "textile fibre" in description[0], "Description's summary: %r" % description[:1])
    check(len(description) > 3 and all(len(l) <= 80 for l in description),
          "Description's long part missing or wider than 80 columns")


def check_lintian(deb):
    # Errors fail the package; for the program itself, every tag down to
    # the informational ones (hardening, unneeded sections, ...).
    r = run("lintian", "-I", "--tag-display-limit", "0", deb)
    print(r.stdout, end="")
    lines = r.stdout.splitlines()
    errors = [l for l in lines if l.startswith("E:")]
    check(not errors and r.returncode in (0, 1) and "E:" not in r.stderr,
          "lintian reports errors: %s%s" % (errors, r.stderr[-500:]))
    program = [l for l in lines if re.search(r"\busr/bin/fibreid\b", l)]
    check(not program, "lintian tags the program: %s" % program)


def check_hardened(program):
    """The program is built as Debian hardens its own: PIE, a stack
    protector, read-only relocations bound at start. Two of the checks
    cannot pass on Debian 12 whatever the flags: control flow protection
    needs it in every object linked in, and the C library's start files
    lack it (Debian's own programs fail it too); and the fortified calls are
    counted only where the compiler knows a buffer's size, which it does at
    none of the program's (the standard library's copies into its own
    storage)."""
    r = run("hardening-check", "--nocfprotection", "--nofortify", program)
    print(r.stdout, end="")
    check(r.returncode == 0, "hardening-check fails the program: %s%s" % (r.stdout, r.stderr[-500:]))


def check_desktop_entry(path, app_id):
    r = run("desktop-file-validate", path)
    check(r.returncode == 0 and not r.stdout.strip(),
          "desktop-file-validate: %s%s" % (r.stdout, r.stderr))
    with open(path, encoding="utf-8") as f:
        lines = dict(l.rstrip("\n").split("=", 1) for l in f if "=" in l)
    for key, want in [("Type", "Application"), ("Exec", "fibreid"), ("Icon", app_id),
                      ("Terminal", "false"), ("StartupWMClass", app_id)]:
        check_eq(lines.get(key), want, "desktop entry %s" % key)
    for key in ("Name", "Comment"):
        check(lines.get(key) and re.search("[а-яА-Я]", lines.get(key + "[ru]", "")),
              "desktop entry %s, or its Russian %s[ru], missing" % (key, key))
    check("Education" in lines.get("Categories", "").split(";"),
          "desktop entry Categories lacks Education: %r" % lines.get("Categories"))


def check_metainfo(root, path, opts, ids):
    # The whole installed tree: the data itself, and the desktop entry and
    # icon it points to.
    r = run("appstreamcli", "validate-tree", "--no-net", "--strict", root)
    check(r.returncode == 0 and not re.search(r"^\s*[EW]:", r.stdout, re.M),
          "appstreamcli validate-tree: %s%s" % (r.stdout, r.stderr))
    root = ET.parse(path).getroot()
    text = {tag: (root.findtext(tag) or "").strip() for tag in
            ("id", "metadata_license", "project_license", "name", "summary")}
    check_eq(text["id"], opts.app_id, "AppStream id")
    check_eq(text["project_license"], "MIT", "AppStream project licence")
    check(text["metadata_license"] and text["name"] and text["summary"],
          "AppStream metadata licence, name or summary missing: %r" % text)
    check(root.find("description/p") is not None, "AppStream description missing")
    check(root.find("content_rating") is not None, "AppStream content rating missing")
    launch = root.find("launchable[@type='desktop-id']")
    check_eq(launch.text if launch is not None else None, ids["desktop"], "AppStream launchable")
    releases = [(r.get("version"), r.get("date")) for r in root.findall("releases/release")]
    check_eq(releases, listed_releases(opts.source), "AppStream releases")
    check_eq(releases[:1], [(opts.version, opts.release_date)], "AppStream newest release")
    for r in root.findall("releases/release"):
        said = " ".join("".join(li.itertext()) for li in r.findall("description/ul/li"))
        check(said.strip(), "AppStream release %s says nothing of what changed" % r.get("version"))


def listed_releases(source):
    """(version, date) of each release in RELEASES, newest first."""
    with open(os.path.join(source, "RELEASES"), encoding="utf-8") as f:
        return re.findall(r"^(\d+\.\d+\.\d+) (\d{4}-\d\d-\d\d)$", f.read(), re.M)


def check_docs(prefix, opts):
    with open(os.path.join(prefix, "share/doc/fibreid/copyright"), encoding="utf-8") as f:
        licence = f.read()
    check(licence.startswith("MIT License") and "The fibreid developers" in licence,
          "the copyright file is not the project's MIT licence")
    with gzip.open(os.path.join(prefix, "share/doc/fibreid/changelog.gz"), "rt", encoding="utf-8") as f:
        first = f.readline()
    check(first.startswith("fibreid (%s) " % opts.version), "changelog's first entry: %r" % first)
    # Every release, as Debian's tools read the file.
    parsed = run("dpkg-parsechangelog", "--all", "--format", "rfc822", "-l",
                 os.path.join(prefix, "share/doc/fibreid/changelog.gz"))
    check(parsed.returncode == 0 and "warning" not in parsed.stderr,
          "dpkg-parsechangelog: %s" % parsed.stderr[-500:])
    versions = re.findall(r"^Version: (.*)$", parsed.stdout, re.M)
    dates = [time.strftime("%Y-%m-%d", email.utils.parsedate(d)) for d in
             re.findall(r"^Date: (.*)$", parsed.stdout, re.M)]
    check_eq(list(zip(versions, dates)), listed_releases(opts.source), "changelog's releases")


def main():
    ap = argparse.ArgumentParser()
    for name in ("--build", "--source", "--version", "--app-id", "--release-date", "--out"):
        ap.add_argument(name, required=True)
    opts = ap.parse_args()
    ids = {"desktop": opts.app_id + ".desktop"}
    want = expected_files(opts.app_id)

    shutil.rmtree(opts.out, ignore_errors=True)
    r = run("cpack", "-G", "DEB", "-B", opts.out, cwd=opts.build)
    if r.returncode != 0:
        print(r.stdout + r.stderr)
        return 1
    debs = sorted(os.path.basename(p) for p in glob.glob(os.path.join(opts.out, "*.deb")))
    arch = run("dpkg", "--print-architecture", check=True).stdout.strip()
    check_eq(debs, ["fibreid_%s_%s.deb" % (opts.version, arch)], "the packages CPack made")
    if failures:
        return 1
    deb = os.path.join(opts.out, debs[0])

    check_control(deb, opts)
    listing = package_listing(deb)
    check_eq(sorted({o for _, _, o, _ in listing}), ["root/root"], "owners in the package")
    # Every time stamp is the release's (the commit's), whenever the package
    # is made.
    epoch = run("cmake", "-P", os.path.join(opts.source, "cmake", "release.cmake"), check=True).stdout.strip()
    check_eq(sorted({t for _, _, _, t in listing}),
             [time.strftime("%Y-%m-%d %H:%M", time.gmtime(int(epoch)))], "time stamps in the package")
    check_eq(sorted((p, m) for p, m, _, _ in listing if p != "./"),
             sorted([("./usr/", 0o755)] + [("./usr/" + p, m) for p, m in want]),
             "the package's files and modes")
    check_lintian(deb)

    with tempfile.TemporaryDirectory(prefix="fibre-deb-") as tmp:
        root = os.path.join(tmp, "root")
        run("dpkg-deb", "--extract", deb, root, check=True)
        usr = os.path.join(root, "usr")
        check_hardened(os.path.join(usr, "bin", "fibreid"))
        check_desktop_entry(os.path.join(usr, "share/applications", ids["desktop"]), opts.app_id)
        check_metainfo(root, os.path.join(usr, "share/metainfo", opts.app_id + ".metainfo.xml"), opts, ids)
        check_docs(usr, opts)

        # Any other prefix gets the same files, the desktop entry unchanged:
        # it names the program by PATH, not by where it was installed.
        prefix = os.path.join(tmp, "opt", "fibre id")
        r = run("cmake", "--install", opts.build, "--prefix", prefix)
        check(r.returncode == 0, "cmake --install failed: %s" % r.stderr[-1000:])
        check_eq(tree_listing(prefix), want, "files and modes cmake --install puts under a prefix")
        for path, _ in want:
            if not path.endswith("/") and path != "bin/fibreid":
                with open(os.path.join(prefix, path), "rb") as a, open(os.path.join(usr, path), "rb") as b:
                    check(a.read() == b.read(), "%s differs between the package and the install" % path)

    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
