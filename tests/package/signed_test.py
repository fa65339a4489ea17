"""Builds the Windows artefacts with tools/package.sh in a copy of the
source tree, unsigned and then signed with a throwaway certificate, and
checks them as an administrator would with osslsigncode: each signed file
verifies against the test's authority and names the signer, one changed
byte breaks it, the unsigned build verifies as unsigned and says so, the
signature is all that signing adds, and the certificate's password appears
on no command line and in no output or file of the build.

    signed_test.py --source DIR --version V --out DIR

Then makes the next patch release there as README.md says (its entry in
RELEASES, package.sh once more). Leaves the signed installers and MSIs of
both releases in --out with the authority's certificate, for the tests that install
them under Wine; the certificate's key and password live only in the test's
temporary folder, removed at the end."""

import argparse
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest
import zipfile

import release

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "win32"))
import pe  # noqa: E402

OPTS = NEXT = None
README = os.path.join(HERE, "..", "..", "README.md")
UNSIGNED_LINE = "the Windows files are not signed"


def msiinfo(*args, cwd=None):
    return subprocess.run(["msiinfo"] + list(args), check=True, capture_output=True, text=True, cwd=cwd,
                          env=dict(os.environ, TZ="UTC")).stdout


def msi_tables(msi):
    """Every table of a Windows Installer package as msiinfo exports it
    (the binary fields, such as the icons, as the files it writes beside
    them), and its summary, but for what follows from the program it
    holds: its size and hash in the tables of files, and the package code,
    which is new whenever the content is."""
    with tempfile.TemporaryDirectory(prefix="fibre-msi-") as here:
        tables = {name: msiinfo("export", msi, name, cwd=here) for name in msiinfo("tables", msi).split()
                  if name not in ("File", "MsiFileHash", "_SummaryInformation")}
        for base, _, names in os.walk(here):
            for name in names:
                with open(os.path.join(base, name), "rb") as f:
                    tables[os.path.relpath(os.path.join(base, name), here)] = f.read()
    summary = [line for line in msiinfo("suminfo", msi).splitlines() if not line.startswith("Revision number")]
    return tables, summary


def msi_program_size(msi):
    [row] = [line.split("\t") for line in msiinfo("export", msi, "File").splitlines()[3:]
             if line.startswith("fibreid.exe\t")]
    return int(row[3])


class Signing(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = release.temporary_folder(cls, "fibre-sign-")
        keys = os.path.join(cls.tmp, "keys")
        os.mkdir(keys, 0o700)
        cls.authority, p12, password_file, cls.password = release.code_signing_certificate(keys)
        # osslsigncode as the build finds it on PATH, with each command
        # line it is given written down.
        shim = os.path.join(cls.tmp, "bin")
        os.mkdir(shim)
        cls.argv_log = os.path.join(cls.tmp, "osslsigncode-argv")
        real = shutil.which("osslsigncode")
        # Its versions word their reports differently (Debian 12 has 2.5,
        # newer machines 2.9): a failure's log says which one ran.
        version = subprocess.run([real, "--version"], capture_output=True, text=True).stdout
        print("signing and verifying with %s" % version.split(",")[0], file=sys.stderr)
        with open(os.path.join(shim, "osslsigncode"), "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\nexec "%s" "$@"\n' % (cls.argv_log, real))
        os.chmod(os.path.join(shim, "osslsigncode"), 0o755)

        cls.tree = os.path.join(cls.tmp, "tree")
        release.copy_tracked(OPTS.source, cls.tree)
        env = release.release_env(OPTS.source)
        env["PATH"] = shim + os.pathsep + env["PATH"]
        dist = os.path.join(cls.tree, "dist")
        cls.unsigned_run = release.package(cls.tree, ["windows"], env)
        cls.unsigned = os.path.join(cls.tmp, "unsigned")
        shutil.move(dist, cls.unsigned)
        signed_env = release.signing_env(env, p12, password_file)
        cls.signed_run = release.package(cls.tree, ["windows"], signed_env)
        cls.signed = os.path.join(cls.tmp, "signed")
        shutil.move(dist, cls.signed)
        # The next release, made as README.md says (its entry in RELEASES,
        # package.sh once more), which the installs upgrade to.
        release.add_release(cls.tree, NEXT)
        cls.next_run = release.package(cls.tree, ["windows"], signed_env)

        shutil.rmtree(OPTS.out, ignore_errors=True)
        os.makedirs(OPTS.out)
        for folder, version in ((cls.signed, OPTS.version), (dist, NEXT)):
            for name in ("fibreid-%s-setup.exe" % version, "fibreid-%s.msi" % version):
                shutil.copy(os.path.join(folder, name), OPTS.out)
        shutil.copy(cls.authority, os.path.join(OPTS.out, "authority.pem"))

    def files(self, dist):
        """The program (out of the zip), the installer and the MSI of a
        build, by what they are."""
        program = os.path.join(self.tmp, os.path.basename(dist) + "-fibreid.exe")
        with zipfile.ZipFile(os.path.join(dist, "fibreid-%s-win32.zip" % OPTS.version)) as z:
            with open(program, "wb") as f:
                f.write(z.read("fibreid.exe"))
        return {"program": program, "installer": os.path.join(dist, "fibreid-%s-setup.exe" % OPTS.version),
                "msi": os.path.join(dist, "fibreid-%s.msi" % OPTS.version)}

    def test_signed_files_verify_and_name_the_signer(self):
        for what, path in self.files(self.signed).items():
            with self.subTest(what):
                ok, report = release.verify(path, self.authority)
                self.assertTrue(ok, report)
                self.assertEqual(release.signer(report), ("SHA256", release.SIGNER), report)
                self.assertIn("Timestamp is not available", report, "a time stamp nobody asked for")

    def test_readme_verify_line_verifies(self):
        # README.md's own line, with the test's authority for the school's
        # and its MSI for the one in dist/.
        with open(README, encoding="utf-8") as f:
            [line] = [l.split("#")[0].strip() for l in f if l.startswith("    osslsigncode verify ")]
        msi = self.files(self.signed)["msi"]
        line = line.replace("authority.pem", self.authority).replace("dist/fibreid-1.0.0.msi", msi)
        r = subprocess.run(line, shell=True, capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, "$ %s\n%s%s" % (line, r.stdout, r.stderr))
        self.assertEqual(release.signer(r.stdout), ("SHA256", release.SIGNER), r.stdout)

    def test_one_changed_byte_breaks_each_signature(self):
        for what, path in self.files(self.signed).items():
            with self.subTest(what):
                changed = release.with_one_byte_changed(path, os.path.join(self.tmp, "changed-" + what))
                ok, report = release.verify(changed, self.authority)
                self.assertFalse(ok, "%s verifies with a byte changed:\n%s" % (what, report))

    def test_unsigned_build_says_so_and_verifies_as_unsigned(self):
        said = [line for line in self.unsigned_run.stdout.splitlines() if UNSIGNED_LINE in line]
        self.assertEqual(len(said), 1, "package.sh's lines on signing:\n%s" % self.unsigned_run.stdout[-3000:])
        self.assertNotIn(UNSIGNED_LINE, self.signed_run.stdout)
        for what, path in self.files(self.unsigned).items():
            with self.subTest(what):
                ok, report = release.verify(path)
                self.assertFalse(ok, report)
                self.assertRegex(report, "No signature found|MSI file has no signature|Unable to extract")

    def test_signing_adds_the_signature_and_nothing_else(self):
        unsigned, signed = self.files(self.unsigned), self.files(self.signed)
        # The program without its signature is the unsigned one, byte for byte.
        stripped = os.path.join(self.tmp, "stripped.exe")
        subprocess.run(["osslsigncode", "remove-signature", "-in", signed["program"], "-out", stripped],
                       check=True, capture_output=True)
        with open(stripped, "rb") as a, open(unsigned["program"], "rb") as b:
            self.assertTrue(a.read() == b.read(), "the program signed and unsigned differs beyond the signature")
        # The installer holds the signed uninstaller; its resources (icon,
        # version, manifest) are what they were.
        self.assertEqual(pe.read(signed["installer"]).resources(), pe.read(unsigned["installer"]).resources())
        self.assertEqual(msi_tables(signed["msi"]), msi_tables(unsigned["msi"]))
        self.assertEqual(msi_program_size(signed["msi"]), os.path.getsize(signed["program"]),
                         "the MSI holds another program than the signed one")

    def test_password_is_on_no_command_line_and_in_no_output_or_file(self):
        with open(self.argv_log) as f:
            lines = f.read().splitlines()
        signs = [line for line in lines if line.startswith("sign ")]
        self.assertTrue(signs and all("-readpass" in line for line in signs), lines)
        for line in lines:
            self.assertNotIn(self.password, line)
        for run in (self.signed_run, self.next_run):
            self.assertNotIn(self.password, run.stdout + run.stderr)
        secret = self.password.encode()
        for base, _, names in os.walk(self.tree):
            for name in names:
                path = os.path.join(base, name)
                if stat.S_ISREG(os.lstat(path).st_mode):
                    with open(path, "rb") as f:
                        self.assertNotIn(secret, f.read(), "the password is in %s" % path)


if __name__ == "__main__":
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("--source", "--version", "--out"):
        ap.add_argument(name, required=True)
    OPTS, rest = ap.parse_known_args()
    OPTS.out = os.path.abspath(OPTS.out)
    NEXT = release.next_version(OPTS.version)
    unittest.main(argv=sys.argv[:1] + rest, verbosity=2)
