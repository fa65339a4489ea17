#!/usr/bin/env python3
"""Installs the Windows packages as their users do, in a fresh Wine prefix
on a private desktop, with the administrator's commands of README.md taken
from it: the per-user installer silently (/S), and the Windows Installer
package through msiexec /qn, each then (with --next-setup and --next-msi)
upgraded in place by the next release's. Each time it checks the files,
the Start-menu shortcut and the entry in the list of installed programs,
starts the program through its shortcut as Explorer does and runs the
start-up scenarios against it, uninstalls silently and checks, the moment
the uninstall returns, that nothing of the program is left.

With --authority, the packages are signed ones: the program and the
uninstaller they install must be signed too, by a certificate that
authority issued; without it, they must be unsigned.

usage: install_test.py --setup SETUP.exe --msi PACKAGE.msi [--next-setup NEWER.exe --next-msi NEWER.msi]
                       --version VERSION --next-version VERSION [--authority CA.pem] [--screenshots DIR]

driver.exe comes from FIBRE_WINE_DRIVER, as for the end-to-end tests, and
the program that runs a command line as Windows runs an uninstall entry's
from FIBRE_WINE_COMMAND_LINE.
"""
import argparse
import os
import re
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "package"))

from desktop import Desktop  # noqa: E402
import pe  # noqa: E402
import release  # noqa: E402
import run  # noqa: E402
import scenarios  # noqa: E402
import shortcut as lnk  # noqa: E402
import wait  # noqa: E402
import wine_driver  # noqa: E402
import x11  # noqa: E402

OPTS = DESKTOP = WINE = None
UNINSTALL = r"HKEY_{}\Software\Microsoft\Windows\CurrentVersion\Uninstall"
PENDING = r"HKEY_LOCAL_MACHINE\System\CurrentControlSet\Control\Session Manager"
PUBLISHER = "The fibreid developers"


def setUpModule():
    global DESKTOP, WINE
    DESKTOP = Desktop().__enter__()
    WINE = wine_driver.wine_for(DESKTOP, OPTS.setup)


def tearDownModule():
    DESKTOP.__exit__(None, None, None)


def wait_for(what, done, timeout=60):
    wait.until(what, done, timeout, interval=0.2)


def drive_c():
    """Every file and folder on drive C:, which wineserver's registry files
    are not part of."""
    return set(run.Context.leftovers(WINE.unix_path("C:\\")))


def mentions(needle):
    """Registry keys and values that name the program, in both hives."""
    found = []
    for hive in ("HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"):
        for key, values in WINE.registry(hive).items():
            for name, value in [("", key)] + list(values.items()):
                if needle in ("%s=%s" % (name, value)).lower():
                    found.append("%s: %s=%s" % (key, name, value))
    return found


README = os.path.join(HERE, "..", "..", "README.md")


def as_readme_says(tag, package=None):
    """Starts the administrator's Wine lines of README.md that end in the
    comment "# TAG", one after the other as a shell runs them, in the folder
    of PACKAGE, whose name stands for the README's file of its kind: the
    test runs the README's own commands, which thus cannot drift from what
    works. Returns the process."""
    with open(README, encoding="utf-8") as f:
        lines = [m.group(1) for m in (re.fullmatch(r"    (wine .*?)\s+# %s" % re.escape(tag), l.rstrip("\n"))
                                      for l in f) if m]
    if not lines:
        raise AssertionError("README.md has no line 'wine ...  # %s'" % tag)
    if package:
        lines = [re.sub(r"fibreid-\d+\.\d+\.\d+(-setup\.exe|\.msi)", os.path.basename(package), l) for l in lines]
    print("\n".join("$ " + l for l in lines), flush=True)
    return subprocess.Popen(" && ".join(lines), shell=True, env=WINE.env,
                            cwd=os.path.dirname(package) if package else WINE.root,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def as_windows_runs(command_line):
    """Starts COMMAND_LINE as Settings and deployment tools run an uninstall
    entry's: given to CreateProcess as it is, with no shell."""
    return subprocess.Popen(["wine", os.environ["FIBRE_WINE_COMMAND_LINE"]],
                            env=dict(WINE.env, FIBRE_COMMAND_LINE=command_line), cwd=WINE.root,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def ended(process, timeout=120):
    return process.wait(timeout)


class Installed(unittest.TestCase):
    def check_files(self, folder, names, version=None):
        path = WINE.unix_path(folder)
        self.assertTrue(os.path.isdir(path), "no folder %s" % folder)
        self.assertEqual(sorted(os.listdir(path)), sorted(names), "files in %s" % folder)
        exe = pe.read(os.path.join(path, "fibreid.exe")).version()
        self.assertEqual(exe["strings"]["041904B0"]["ProductVersion"], version or OPTS.version)
        for name in names:
            if name.endswith(".exe"):
                self.check_signature(os.path.join(path, name))

    def check_signature(self, path):
        """Signed by the authority's signer when the packages are, with
        one changed byte breaking it; unsigned otherwise."""
        ok, report = release.verify(path, OPTS.authority)
        if not OPTS.authority:
            self.assertFalse(ok, "%s is signed:\n%s" % (path, report))
            return
        self.assertTrue(ok, "%s:\n%s" % (path, report))
        self.assertEqual(release.signer(report), ("SHA256", release.SIGNER), report)
        changed = release.with_one_byte_changed(path, os.path.join(DESKTOP.new_dir("signed"), "changed.exe"))
        ok, report = release.verify(changed, OPTS.authority)
        self.assertFalse(ok, "%s verifies with a byte changed:\n%s" % (path, report))

    def check_shortcut(self, shortcut, folder):
        """The shortcut starts the installed program in its folder and shows
        the program's icon."""
        path = WINE.unix_path(shortcut)
        self.assertTrue(os.path.isfile(path), "no shortcut %s" % shortcut)
        with open(path, "rb") as f:
            link = lnk.read(f.read())
        exe = folder + r"\fibreid.exe"
        self.assertEqual((link["target"].lower(), link["working_dir"].rstrip("\\").lower(), link["arguments"]),
                         (exe.lower(), folder.lower(), ""), "what %s starts" % shortcut)
        icon, index = link["icon"]
        icon = icon or exe
        with open(WINE.unix_path(icon), "rb") as f:
            data = f.read()
        shown = pe.ico_images(data) if icon.lower().endswith(".ico") else pe.PortableExecutable(data).icon_images()
        self.assertEqual((shown, index), (pe.read(WINE.unix_path(exe)).icon_images(), 0), "the shortcut's icon")

    def start_through(self, shortcut, name):
        """The start-up scenarios against the program the shortcut starts."""
        for s in scenarios.SCENARIOS:
            if s.group != "startup" or not s.runs_with(wine_driver.CAPABILITIES):
                continue
            ctx = run.Context("wine", WINE.unix_path(shortcut), DESKTOP, wine_driver.make, OPTS.screenshots,
                              "%s-%s" % (name, s.name))
            try:
                s.run(ctx)
            finally:
                ctx.cleanup()

    def check_gone(self, before, paths, system_owned):
        """Nothing of the program is left: on drive C: only what is new and
        not the program's own (system_owned: patterns of paths relative to
        C:), nothing at `paths`, nothing in the registry."""
        left = [p for p in sorted(drive_c() - before) if not any(re.fullmatch(r, p) for r in system_owned)]
        self.assertEqual(left, [], "left on drive C:")
        self.assertEqual([p for p in paths if os.path.exists(WINE.unix_path(p))], [])
        self.assertEqual(mentions("fibreid"), [], "left in the registry")

    def test_per_user_installer(self):
        f = WINE.folders("LOCALAPPDATA", "APPDATA", "TEMP")
        folder = f["LOCALAPPDATA"] + r"\Programs\fibreid"
        shortcut = f["APPDATA"] + r"\Microsoft\Windows\Start Menu\Programs\fibreid.lnk"
        key = UNINSTALL.format("CURRENT_USER") + r"\fibreid"
        before = drive_c()

        self.assertEqual(ended(as_readme_says("setup", OPTS.setup)), 0, "exit code of the silent install")
        self.check_files(folder, ["fibreid.exe", "LICENSE.txt", "uninstall.exe"])
        self.check_shortcut(shortcut, folder)
        uninstaller = pe.read(WINE.unix_path(folder + r"\uninstall.exe"))
        program = pe.read(WINE.unix_path(folder + r"\fibreid.exe"))
        self.assertEqual(uninstaller.icon_images(), program.icon_images(), "uninstaller's icon")
        self.assertEqual(uninstaller.version()["product"], program.version()["product"], "uninstaller's version")

        entry = (WINE.registry(key) or {}).get(key)
        self.assertIsNotNone(entry, "no key %s" % key)
        exe, uninstall = folder + r"\fibreid.exe", folder + r"\uninstall.exe"
        self.assertEqual({k: entry.get(k) for k in ("DisplayName", "DisplayVersion", "DisplayIcon", "Publisher",
                                                     "UninstallString", "NoModify", "NoRepair")},
                         {"DisplayName": "fibreid", "DisplayVersion": OPTS.version, "DisplayIcon": exe + ",0",
                          "Publisher": PUBLISHER, "UninstallString": '"%s"' % uninstall, "NoModify": 1,
                          "NoRepair": 1})
        # Windows' prompts and Task Manager name a program by this.
        [strings] = uninstaller.version()["strings"].values()
        self.assertEqual(strings.get("FileDescription"), "fibreid Uninstall", "the uninstaller's description")
        size = sum(os.path.getsize(os.path.join(WINE.unix_path(folder), n))
                   for n in os.listdir(WINE.unix_path(folder)))
        self.assertLessEqual(abs(entry.get("EstimatedSize", 0) - size / 1024), 4, "EstimatedSize in KB")

        self.start_through(shortcut, "nsis")

        if OPTS.next_setup:
            # The next release's setup, run silently over this one: one
            # copy, the new one, in the same folder, and one entry.
            self.assertEqual(ended(as_readme_says("setup", OPTS.next_setup)), 0, "exit code of the silent upgrade")
            self.check_files(folder, ["fibreid.exe", "LICENSE.txt", "uninstall.exe"], OPTS.next_version)
            listed = WINE.registry(UNINSTALL.format("CURRENT_USER")) or {}
            self.assertEqual([(k, v.get("DisplayVersion")) for k, v in listed.items()
                              if v.get("DisplayName") == "fibreid"], [(key, OPTS.next_version)],
                             "the entries after the upgrade")
            self.assertEqual(pe.read(WINE.unix_path(uninstall)).version()["product"],
                             tuple(int(n) for n in OPTS.next_version.split(".")) + (0,),
                             "the uninstaller after the upgrade")
            self.check_shortcut(shortcut, folder)

        # Silently, as a deployment script that goes on with its next step
        # once it returns: the signed packages' test runs the entry's quiet
        # command line as Windows runs it, the other the README's lines.
        # Two files are still in use when its work begins (it has deleted
        # the licence, which goes first) and must go all the same once they
        # are free: the program, open and closed by its user only then, and
        # the uninstaller's own file, here held by a run of it waiting at
        # its first page. When it returns, nothing of the program is left,
        # in the temporary folder neither, and nothing waits for a restart.
        quiet = entry["QuietUninstallString"]
        ctx = run.Context("wine", WINE.unix_path(shortcut), DESKTOP, wine_driver.make, OPTS.screenshots,
                          "nsis-closed-while-uninstalling")
        first = uninstalling = None
        try:
            drv = ctx.start()
            first = WINE.start([uninstall, "_?=" + f["TEMP"]])
            wait_for("the uninstaller's first page", lambda: x11.visible_windows(pid=first.pid))
            uninstalling = as_windows_runs(quiet) if OPTS.authority else as_readme_says("uninstall")
            wait_for("the uninstaller to begin",
                     lambda: not os.path.exists(WINE.unix_path(folder + r"\LICENSE.txt")))
            self.assertIsNone(first.poll(), "the uninstaller at its first page ended by itself")
            self.assertIsNone(uninstalling.poll(), "the silent uninstall returned with files in use")
            ctx.close(drv, "the uninstaller began")
        finally:
            if first is not None:
                wait.exit_or_kill(first, 0)
            ctx.cleanup()
        self.assertEqual(ended(uninstalling), 0, "exit code of the silent uninstall")
        path = WINE.unix_path(folder)
        self.assertFalse(WINE.registry(key) is not None or os.path.exists(path),
                         "the silent uninstall returned before it was done: its entry is %s, its folder holds %s"
                         % ("gone" if WINE.registry(key) is None else "still there",
                            sorted(os.listdir(path)) if os.path.isdir(path) else "nothing"))
        self.assertEqual([v["PendingFileRenameOperations"] for v in (WINE.registry(PENDING) or {}).values()
                          if "PendingFileRenameOperations" in v], [], "files left for a restart to delete")
        # Left by design: the user's Programs folder, which every per-user
        # program shares.
        c = WINE.unix_path("C:\\")
        programs = re.escape(os.path.relpath(WINE.unix_path(f["LOCALAPPDATA"] + r"\Programs"), c))
        self.check_gone(before, [folder, shortcut], [programs])

    def test_per_machine_package(self):
        folder = WINE.folders("ProgramFiles")["ProgramFiles"] + r"\fibreid"
        log = os.path.join(DESKTOP.new_dir("msi"), "install.log")
        before = drive_c()

        def install(msi):
            return WINE.run(["msiexec", "/i", WINE.windows_path(msi), "/qn", "/l*v", WINE.windows_path(log)])

        def entries():
            found = WINE.registry(UNINSTALL.format("LOCAL_MACHINE")) or {}
            return [v for v in found.values() if v.get("DisplayName") == "fibreid"]

        self.assertEqual(install(OPTS.msi), 0, "exit code of msiexec /i /qn")
        properties = {}
        for line in open(log, "rb").read().decode("utf-8", errors="replace").splitlines():
            name, eq, value = line.partition(" = ")
            if eq and name.startswith("Property(S): "):
                properties[name[len("Property(S): "):]] = value
        self.assertEqual(properties.get("ALLUSERS"), "1", "a per-machine install")
        # Windows Installer puts a per-machine shortcut into the common Start
        # menu; Wine's resolves ProgramMenuFolder to the user's one even
        # then. Where it was put is what the log says.
        shortcut = properties["ProgramMenuFolder"].rstrip("\\") + r"\fibreid.lnk"
        self.check_files(folder, ["fibreid.exe", "LICENSE.txt"])
        self.check_shortcut(shortcut, folder)
        [entry] = entries()
        self.assertEqual({k: entry.get(k) for k in ("DisplayVersion", "Publisher", "NoModify", "NoRepair")},
                         {"DisplayVersion": OPTS.version, "Publisher": PUBLISHER, "NoModify": 1, "NoRepair": 1})

        self.start_through(shortcut, "msi")

        installed = OPTS.msi
        if OPTS.next_msi:
            # The next release's package replaces this one in place: one
            # entry, the new version, the same files.
            self.assertEqual(ended(as_readme_says("msi", OPTS.next_msi)), 0, "exit code of the upgrade")
            self.assertEqual([e.get("DisplayVersion") for e in entries()], [OPTS.next_version], "after the upgrade")
            self.check_files(folder, ["fibreid.exe", "LICENSE.txt"], OPTS.next_version)
            self.assertTrue(os.path.isfile(WINE.unix_path(shortcut)), "no shortcut after the upgrade")
            installed = OPTS.next_msi

        self.assertEqual(ended(as_readme_says("msi uninstall", installed)), 0, "exit code of msiexec /x /qn")
        self.assertEqual(entries(), [])
        # Windows Installer's own cache folder, made by its first run.
        self.check_gone(before, [folder, shortcut], ["windows/Installer"])


if __name__ == "__main__":
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("--setup", "--msi", "--version", "--next-version"):
        ap.add_argument(name, required=True)
    for name in ("--next-setup", "--next-msi", "--screenshots", "--authority"):
        ap.add_argument(name)
    OPTS, rest = ap.parse_known_args()
    for name in ("setup", "msi", "next_setup", "next_msi"):
        if getattr(OPTS, name):
            setattr(OPTS, name, os.path.abspath(getattr(OPTS, name)))
    unittest.main(argv=sys.argv[:1] + rest, verbosity=2)
