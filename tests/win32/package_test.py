#!/usr/bin/env python3
"""Reads the Windows artefacts as files, before anything installs them: the
portable zip's members, the installer's icon, version and requested rights,
the Windows Installer package's tables and summary, and the time stamps,
all of which must be the commit's.

usage: package_test.py --exe fibreid.exe --dist DIR --license LICENSE --version V --epoch-file FILE

FILE holds the time stamp the build gave them, in seconds.
"""
import argparse
import datetime
import os
import subprocess
import sys
import time
import unittest
import xml.etree.ElementTree as ET
import zipfile

import pe

OPTS = None
# The one upgrade code of every version there has been: a package with
# another one would install beside the older versions instead of replacing
# them.
UPGRADE_CODE = "{74D4E6EE-F08E-433A-BA1C-82BBC1B087C3}"
PUBLISHER = "The fibreid developers"
ASM1, ASM3 = "{urn:schemas-microsoft-com:asm.v1}", "{urn:schemas-microsoft-com:asm.v3}"


def artefact(suffix):
    return os.path.join(OPTS.dist, "fibreid-%s%s" % (OPTS.version, suffix))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def copyright_line():
    return next(line for line in read(OPTS.license).decode().splitlines() if line.startswith("Copyright "))


# The PE header's flags that make Windows place the program at a random
# address (ASLR) and never run its data (DEP), and the one that would keep
# it where it was linked.
IMAGE_FILE_RELOCS_STRIPPED = 0x0001
IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE = 0x0040
IMAGE_DLLCHARACTERISTICS_NX_COMPAT = 0x0100
IMAGE_DIRECTORY_ENTRY_BASERELOC = 5


class Executable(unittest.TestCase):
    def test_pe_time_stamp_is_the_commits(self):
        self.assertEqual(pe.read(OPTS.exe).timestamp, OPTS.epoch)

    def test_keeps_aslr_and_dep(self):
        exe = pe.read(OPTS.exe)
        self.assertTrue(exe.dll_characteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE, "no ASLR (DYNAMIC_BASE)")
        # Moved elsewhere, the program needs its base relocations.
        self.assertFalse(exe.characteristics & IMAGE_FILE_RELOCS_STRIPPED, "its relocations are stripped")
        self.assertNotEqual(exe.directories[IMAGE_DIRECTORY_ENTRY_BASERELOC][1], 0, "it has no base relocations")
        self.assertTrue(exe.dll_characteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT, "no DEP (NX_COMPAT)")


class PortableZip(unittest.TestCase):
    def setUp(self):
        self.zip = zipfile.ZipFile(artefact("-win32.zip"))
        self.addCleanup(self.zip.close)

    def test_members(self):
        self.assertEqual(self.zip.namelist(), ["fibreid.exe", "LICENSE.txt", "README.txt"])
        self.assertEqual(self.zip.read("fibreid.exe"), read(OPTS.exe), "the zip's program is not the build's")
        self.assertEqual(self.zip.read("LICENSE.txt"), read(OPTS.license).replace(b"\n", b"\r\n"))

    def test_readme_is_short_windows_text(self):
        text = self.zip.read("README.txt")
        rest = text.replace(b"\r\n", b"")
        self.assertFalse(b"\n" in rest or b"\r" in rest, "a line end that is not CRLF")
        self.assertTrue(text.endswith(b"\r\n"))
        lines = text.decode("ascii").split("\r\n")
        self.assertLess(len(lines), 40)
        self.assertIn("fibreid " + OPTS.version, lines[0])
        self.assertIn("fibreid.exe", text.decode())

    def test_entries_hold_the_commits_time_and_nothing_of_the_machine(self):
        # DOS times, in two-second steps; the build writes them in UTC.
        when = datetime.datetime.fromtimestamp(OPTS.epoch - OPTS.epoch % 2, datetime.timezone.utc)
        for info in self.zip.infolist():
            with self.subTest(member=info.filename):
                self.assertEqual(info.date_time, when.timetuple()[:6])
                self.assertEqual(info.extra, b"", "extra fields (owner ids, times)")
                mode = info.external_attr >> 16
                self.assertEqual(mode, 0o100755 if info.filename.endswith(".exe") else 0o100644)


class Installer(unittest.TestCase):
    def setUp(self):
        self.setup = pe.read(artefact("-setup.exe"))

    def test_carries_the_programs_icon_and_version(self):
        self.assertEqual(self.setup.icon_images(), pe.read(OPTS.exe).icon_images())
        info = self.setup.version()
        numbers = tuple(int(n) for n in OPTS.version.split(".")) + (0,)
        self.assertEqual((info["file"], info["product"]), (numbers, numbers))
        [strings] = info["strings"].values()
        self.assertEqual({k: strings.get(k) for k in ("ProductName", "ProductVersion", "CompanyName",
                                                       "LegalCopyright", "FileDescription")},
                         {"ProductName": "fibreid", "ProductVersion": OPTS.version, "CompanyName": PUBLISHER,
                          "LegalCopyright": copyright_line(), "FileDescription": "fibreid Setup"})

    def test_asks_for_no_administrator_rights(self):
        manifest = ET.fromstring(self.setup.resources()[(pe.RT_MANIFEST, 1)][1])
        level = manifest.find(f"{ASM3}trustInfo/{ASM3}security/{ASM3}requestedPrivileges/"
                              f"{ASM3}requestedExecutionLevel")
        self.assertEqual(level.get("level"), "asInvoker")


def msiinfo(*args):
    return subprocess.run(["msiinfo"] + list(args), check=True, capture_output=True, text=True,
                          env=dict(os.environ, TZ="UTC")).stdout


def table(msi, name):
    """A table's rows as dicts, from msiinfo's export (names, types, keys,
    then the rows)."""
    lines = msiinfo("export", msi, name).replace("\r", "").split("\n")
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


class InstallerPackage(unittest.TestCase):
    def setUp(self):
        self.msi = artefact(".msi")

    def test_per_machine_with_the_one_upgrade_code(self):
        properties = {row["Property"]: row["Value"] for row in table(self.msi, "Property")}
        self.assertEqual({k: properties.get(k) for k in ("ALLUSERS", "ProductName", "ProductVersion", "Manufacturer",
                                                         "UpgradeCode", "ARPNOMODIFY", "ARPNOREPAIR")},
                         {"ALLUSERS": "1", "ProductName": "fibreid", "ProductVersion": OPTS.version,
                          "Manufacturer": PUBLISHER, "UpgradeCode": UPGRADE_CODE, "ARPNOMODIFY": "1",
                          "ARPNOREPAIR": "1"})
        # Older versions are removed before this one goes in; newer ones
        # are only detected, so that a downgrade is refused.
        upgrades = sorted((row["UpgradeCode"], row["VersionMin"], row["VersionMax"], row["Attributes"])
                          for row in table(self.msi, "Upgrade"))
        self.assertEqual(upgrades, [(UPGRADE_CODE, "", OPTS.version, "1"), (UPGRADE_CODE, OPTS.version, "", "2")])
        directories = {row["Directory"]: row for row in table(self.msi, "Directory")}
        self.assertEqual(directories["INSTALLDIR"]["Directory_Parent"], "ProgramFilesFolder")
        [shortcut] = table(self.msi, "Shortcut")
        self.assertEqual((shortcut["Directory_"], shortcut["Target"]), ("ProgramMenuFolder", "[#fibreid.exe]"),
                         "a plain Start-menu shortcut to the program")

    def test_summary_holds_the_commits_time(self):
        summary = dict(line.split(": ", 1) for line in msiinfo("suminfo", self.msi).splitlines() if ": " in line)
        # msiinfo gives the times as asctime does: the day of the month
        # padded with a space, "Sat Jan  2", not a zero.
        when = time.asctime(time.gmtime(OPTS.epoch))
        self.assertEqual((summary["Created"], summary["Last saved"]), (when, when))
        self.assertEqual(summary["Author"], PUBLISHER)


if __name__ == "__main__":
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("--exe", "--dist", "--license", "--version"):
        ap.add_argument(name, required=True)
    ap.add_argument("--epoch-file", required=True)
    OPTS, rest = ap.parse_known_args()
    with open(OPTS.epoch_file) as f:
        OPTS.epoch = int(f.read())
    unittest.main(argv=sys.argv[:1] + rest, verbosity=2)
