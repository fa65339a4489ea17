"""Builds the signed apt repository with tools/package.sh in a copy of the
source tree, with a throwaway OpenPGP key, serves it on 127.0.0.1 and
reads it with apt as a school's machine would, from a configuration and
state of its own (so that the machine's own apt is untouched): apt trusts
it through the Signed-By of the repository's own fibreid.sources, fetches
the package with its hash, offers the next release as an upgrade, and
refuses a changed index, an unsigned one and one signed by another key.

    apt_test.py --source DIR --version V --release-date YYYY-MM-DD

Prints the apt commands of the upgrade and what apt says."""

import argparse
import functools
import hashlib
import http.server
import os
import re
import shutil
import subprocess
import sys
import threading
import time
import unittest

import release

OPTS = None
NEXT = None
README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")


def gpg(home, *args, **kw):
    return subprocess.run(["gpg", "--homedir", home, "--batch", "--pinentry-mode", "loopback"] + list(args),
                          check=True, capture_output=True, **kw)


def make_key(home, name, passphrase, out):
    """A new OpenPGP key, its armored secret key in OUT."""
    gpg(home, "--passphrase", passphrase, "--quick-gen-key", "%s <%s@fibreid.invalid>" % (name, name),
        "default", "default", "never")
    fpr = re.search(r"^fpr:+([0-9A-F]+):", gpg(home, "--with-colons", "--list-secret-keys", name).stdout.decode(),
                    re.M).group(1)
    with open(out, "wb") as f:
        f.write(gpg(home, "--passphrase", passphrase, "--armor", "--export-secret-keys", fpr).stdout)
    return fpr


class Machine:
    """apt with a root of its own: its configuration (no configuration,
    sources or keys of the machine's), its lists and cache, and a dpkg
    status file that says what is installed."""

    def __init__(self, root, repository, uri, keyring, status=""):
        self.root = root
        for d in ("etc/sources.list.d", "etc/trusted.gpg.d", "etc/apt.conf.d", "etc/preferences.d",
                  "state/lists/partial", "cache/archives/partial"):
            os.makedirs(os.path.join(root, d))
        with open(os.path.join(root, "status"), "w") as f:
            f.write(status)
        self.config = os.path.join(root, "apt.conf")
        with open(self.config, "w") as f:
            f.write('Dir::Etc "%s/etc/";\nDir::State "%s/state/";\nDir::State::status "%s/status";\n'
                    'Dir::Cache "%s/cache/";\n' % (root, root, root, root))
            # As root, apt downloads as the user _apt, who may not enter
            # the test's private folder.
            if os.geteuid() == 0:
                f.write('APT::Sandbox::User "root";\n')
        # The administrator's file as it comes, pointed at this server and
        # at where this machine keeps the keyring (or trusting no keyring).
        with open(os.path.join(repository, "fibreid.sources")) as f:
            sources = re.sub(r"^URIs: .*$", "URIs: " + uri, f.read(), flags=re.M)
        sources = re.sub(r"^Signed-By: .*\n", "Signed-By: %s\n" % keyring if keyring else "", sources, flags=re.M)
        with open(os.path.join(root, "etc/sources.list.d/fibreid.sources"), "w") as f:
            f.write(sources)
        self.log = []

    def apt(self, *args, cwd=None):
        env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
        env.update(APT_CONFIG=self.config, LC_ALL="C", LANGUAGE="")
        r = subprocess.run(list(args), env=env, cwd=cwd, capture_output=True, text=True)
        self.log.append("$ %s\n%s%s" % (" ".join(args), r.stdout, r.stderr))
        return r

    def candidate(self):
        out = self.apt("apt-cache", "policy", "fibreid").stdout
        found = re.search(r"Candidate: (\S+)", out)
        return found.group(1) if found else None


class Repository(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = release.temporary_folder(cls, "fibre-apt-")
        keys = os.path.join(cls.tmp, "keys")
        home = os.path.join(keys, "gnupg")
        os.makedirs(home, 0o700)
        cls.addClassCleanup(subprocess.run, ["gpgconf", "--homedir", home, "--kill", "gpg-agent"])
        passphrase = os.path.join(keys, "passphrase")
        with open(passphrase, "w") as f:
            f.write("a throwaway passphrase\n")
        cls.publisher = os.path.join(keys, "publisher.asc")
        cls.fpr = make_key(home, "publisher", "a throwaway passphrase", cls.publisher)
        stranger = os.path.join(keys, "stranger.asc")
        make_key(home, "stranger", "", stranger)

        tree = cls.tree = os.path.join(cls.tmp, "tree")
        release.copy_tracked(OPTS.source, tree)
        env = release.release_env(OPTS.source)
        cls.without_key = release.package(tree, ["apt"], env, check=False)
        cls.dist_without_key = os.path.exists(os.path.join(tree, "dist"))
        env.update(FIBRE_APT_KEY=cls.publisher, FIBRE_APT_PASSPHRASE_FILE=passphrase)
        www = os.path.join(cls.tmp, "www")
        os.mkdir(www)
        cls.repos = {}

        def publish(name):
            release.package(tree, ["apt"], env)
            cls.repos[name] = os.path.join(www, name)
            shutil.copytree(os.path.join(tree, "dist", "apt"), cls.repos[name])

        publish(OPTS.version)
        # The next release, made as README.md says: its entry at the top of
        # RELEASES, and package.sh apt once more, into the same folder.
        release.add_release(tree, NEXT)
        publish(NEXT)
        # Once more on the same tree, seconds later: the same bytes.
        release.package(tree, ["apt"], env)
        cls.again = os.path.join(tree, "dist", "apt")

        # The same repository spoilt in the ways apt must refuse.
        for name in ("changed-packages", "unsigned", "another-key"):
            shutil.copytree(cls.repos[OPTS.version], os.path.join(www, name))
        packages = os.path.join(www, "changed-packages", "Packages")
        release.with_one_byte_changed(packages, packages)
        for name in ("InRelease", "Release.gpg"):
            os.remove(os.path.join(www, "unsigned", name))
        subprocess.run(["sh", os.path.join(tree, "packaging", "apt.sh"), os.path.join(www, "another-key")],
                       env=dict(env, FIBRE_APT_KEY=stranger, FIBRE_APT_PASSPHRASE_FILE="",
                                FIBRE_APT_DATE=OPTS.release_date), check=True, capture_output=True)

        handler = functools.partial(Quiet, directory=www)
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.addClassCleanup(cls.server.server_close)
        cls.addClassCleanup(cls.server.shutdown)
        cls.machines = 0

    def machine(self, repo, keyring=True, status=""):
        Repository.machines += 1
        return Machine(os.path.join(self.tmp, "machine-%d" % self.machines), self.repos[OPTS.version],
                       "http://127.0.0.1:%d/%s/" % (self.server.server_address[1], repo),
                       os.path.join(self.repos[OPTS.version], "fibreid.gpg") if keyring else None, status)

    def deb(self, version):
        return os.path.join(self.repos[version], "fibreid_%s_%s.deb" % (version, arch()))

    def test_without_a_key_it_says_what_it_needs_and_writes_nothing(self):
        self.assertNotEqual(self.without_key.returncode, 0)
        self.assertIn("FIBRE_APT_KEY", self.without_key.stderr)
        self.assertFalse(self.dist_without_key, "package.sh apt wrote dist/ without a key")

    def test_folder_holds_the_repository_keyring_and_sources(self):
        files = ["InRelease", "Packages", "Release", "Release.gpg", "fibreid.gpg", "fibreid.sources"]
        for version, debs in ((OPTS.version, [OPTS.version]), (NEXT, [OPTS.version, NEXT])):
            with self.subTest(version):
                self.assertEqual(sorted(os.listdir(self.repos[version])),
                                 sorted(files + [os.path.basename(self.deb(v)) for v in debs]))
        keyring = os.path.join(self.repos[OPTS.version], "fibreid.gpg")
        with open(keyring, "rb") as f:
            self.assertFalse(f.read().startswith(b"-----BEGIN"), "the keyring is armored, not binary")
        shown = subprocess.run(["gpg", "--batch", "--with-colons", "--show-keys", keyring], check=True,
                               capture_output=True, text=True).stdout
        self.assertEqual(re.findall(r"^fpr:+([0-9A-F]+):", shown, re.M)[:1], [self.fpr])
        self.assertNotIn("sec:", shown, "the keyring holds a secret key")

    def test_indexes_name_sha256_and_no_weaker_hash(self):
        # apt trusts neither MD5 nor SHA-1: an index that lists them would
        # only look checked by them.
        for name in ("Packages", "Release"):
            with self.subTest(name), open(os.path.join(self.repos[NEXT], name)) as f:
                text = f.read()
                fields = set(re.findall(r"^(MD5[Ss]um|SHA\d+):", text, re.M))
                self.assertEqual(fields, {"SHA256"}, "the hashes %s names" % name)
                if name == "Packages":
                    self.assertEqual(len(re.findall(r"^SHA256: [0-9a-f]{64}$", text, re.M)), 2, text)

    def test_two_runs_on_one_commit_give_the_same_bytes(self):
        names = sorted(os.listdir(self.repos[NEXT]))
        self.assertEqual(sorted(os.listdir(self.again)), names)
        for name in names:
            with self.subTest(name), open(os.path.join(self.repos[NEXT], name), "rb") as a, \
                    open(os.path.join(self.again, name), "rb") as b:
                self.assertTrue(a.read() == b.read(), "%s differs between two runs" % name)
        with open(os.path.join(self.repos[NEXT], "Release")) as f:
            date = re.search(r"^Date: (.*)$", f.read(), re.M).group(1)
        self.assertEqual(date, "%s 00:00:00 +0000" % time.strftime(
            "%a, %d %b %Y", time.strptime(release.release_date(self.tree), "%Y-%m-%d")), "Release's date")

    def test_next_release_lists_every_release(self):
        # What `apt changelog` and a software centre show of the 1.0.1
        # package: both releases, newest first, each with its text.
        root = os.path.join(self.tmp, "next-root")
        subprocess.run(["dpkg-deb", "--extract", self.deb(NEXT), root], check=True)
        changelog = subprocess.run(["dpkg-parsechangelog", "--all", "--format", "rfc822", "-l",
                                    os.path.join(root, "usr/share/doc/fibreid/changelog.gz")],
                                   check=True, capture_output=True, text=True).stdout
        print(changelog)
        self.assertEqual(re.findall(r"^Version: (.*)$", changelog, re.M), [NEXT, OPTS.version])
        self.assertIn(release.NEXT_CHANGE.split(":")[0], changelog)
        metainfo = os.path.join(root, "usr/share/metainfo/org.fibreid.Fibreid.metainfo.xml")
        news = subprocess.run(["appstreamcli", "metainfo-to-news", "--format", "text", metainfo, "-"],
                              check=True, capture_output=True, text=True).stdout
        print(news)
        self.assertEqual(re.findall(r"^Version (\S+)$", news, re.M), [NEXT, OPTS.version])
        self.assertIn(release.NEXT_CHANGE.split(":")[0], news)

    def test_readme_lines_fetch_the_keyring_and_sources(self):
        # The machine's lines of README.md as an administrator types them,
        # from the README itself, with this server for the school's address
        # and a folder of the test's for /etc/apt/: they fetch the
        # repository's own keyring and sources file.
        etc = os.path.join(self.tmp, "readme-machine", "etc", "apt")
        os.makedirs(os.path.join(etc, "sources.list.d"))  # as apt installs it
        with open(README, encoding="utf-8") as f:
            lines = [l.strip()[len("sudo "):] for l in f if re.match(r"    sudo (install -d|wget) ", l)]
        self.assertEqual(len(lines), 3, "README.md's lines that fetch the keyring and the sources file")
        url = "http://127.0.0.1:%d/%s/" % (self.server.server_address[1], NEXT)
        env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
        for line in lines:
            line = line.replace("https://school.example/fibreid/", url).replace("/etc/apt/", etc + "/")
            r = subprocess.run(line, shell=True, env=env, capture_output=True, text=True)
            self.assertEqual(r.returncode, 0, "$ %s\n%s%s" % (line, r.stdout, r.stderr))
        for name, fetched in (("fibreid.gpg", "keyrings/fibreid.gpg"),
                              ("fibreid.sources", "sources.list.d/fibreid.sources")):
            with self.subTest(name), open(os.path.join(self.repos[NEXT], name), "rb") as a, \
                    open(os.path.join(etc, fetched), "rb") as b:
                self.assertTrue(a.read() == b.read(), "%s is not the repository's %s" % (fetched, name))

    def test_update_trusts_it_through_signed_by(self):
        m = self.machine(OPTS.version)
        r = m.apt("apt-get", "update")
        self.assertEqual(r.returncode, 0, "\n".join(m.log))
        self.assertEqual([l for l in (r.stdout + r.stderr).splitlines() if re.match(r"[WE]:", l)], [],
                         "\n".join(m.log))
        self.assertEqual(m.candidate(), OPTS.version, "\n".join(m.log))

    def test_package_downloads_with_its_hash(self):
        m = self.machine(OPTS.version)
        m.apt("apt-get", "update")
        here = os.path.join(m.root, "download")
        os.mkdir(here)
        r = m.apt("apt-get", "download", "fibreid", cwd=here)
        self.assertEqual(r.returncode, 0, "\n".join(m.log))
        [got] = os.listdir(here)
        with open(os.path.join(here, got), "rb") as a, open(self.deb(OPTS.version), "rb") as b:
            data = a.read()
            self.assertTrue(data == b.read(), "the download is not the published package")
        with open(os.path.join(self.repos[OPTS.version], "Packages")) as f:
            listed = re.search(r"^SHA256: (\S+)", f.read(), re.M).group(1)
        self.assertEqual(hashlib.sha256(data).hexdigest(), listed)

    def test_next_release_is_offered_as_the_one_upgrade(self):
        # A machine with what this one has installed, and the older
        # release recorded as installed as well.
        with open("/var/lib/dpkg/status") as f:
            stanzas = [s for s in f.read().split("\n\n") if s.strip() and not s.startswith("Package: fibreid\n")]
        control = subprocess.run(["dpkg-deb", "--field", self.deb(OPTS.version)], check=True,
                                 capture_output=True, text=True).stdout
        control = control.replace("\nVersion:", "\nStatus: install ok installed\nVersion:", 1)
        status = "\n\n".join(stanzas + [control.strip()]) + "\n"
        m = self.machine(OPTS.version, status=status)
        offered = []
        for repo in (OPTS.version, NEXT):
            sources = os.path.join(m.root, "etc/sources.list.d/fibreid.sources")
            with open(sources) as f:
                text = f.read()
            with open(sources, "w") as f:
                f.write(re.sub(r"^(URIs: .*/)[^/\n]+/$", r"\g<1>%s/" % repo, text, flags=re.M))
            self.assertEqual(m.apt("apt-get", "update").returncode, 0, "\n".join(m.log))
            r = m.apt("apt-get", "-s", "upgrade")
            self.assertEqual(r.returncode, 0, "\n".join(m.log))
            offered.append([l for l in r.stdout.splitlines() if l.startswith("Inst ")])
        print("\n".join(m.log))
        self.assertEqual(offered[0], [], "an upgrade offered before there is one")
        self.assertEqual(len(offered[1]), 1, offered[1])
        self.assertRegex(offered[1][0], r"^Inst fibreid \[%s\] \(%s " % (re.escape(OPTS.version), re.escape(NEXT)))

    def test_refused_with_apts_own_errors(self):
        cases = [
            # (repository, the machine has the keyring, what apt says)
            ("changed-packages", True, r"E: Failed to fetch \S+/Packages .*Hash Sum mismatch"),
            ("unsigned", True, r"E: The repository '\S+ \./ Release' is not signed\."),
            ("another-key", True, r"NO_PUBKEY [0-9A-F]{16}"),
            (OPTS.version, False, r"NO_PUBKEY [0-9A-F]{16}"),
        ]
        for repo, keyring, error in cases:
            with self.subTest(repo=repo, keyring=keyring):
                m = self.machine(repo, keyring)
                r = m.apt("apt-get", "update")
                self.assertNotEqual(r.returncode, 0, "\n".join(m.log))
                self.assertRegex(r.stdout + r.stderr, re.compile(error, re.S))
                self.assertIsNone(m.candidate(), "apt took the package from it:\n" + "\n".join(m.log))


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def arch():
    return subprocess.run(["dpkg", "--print-architecture"], check=True, capture_output=True,
                          text=True).stdout.strip()


if __name__ == "__main__":
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("--source", "--version", "--release-date"):
        ap.add_argument(name, required=True)
    OPTS, rest = ap.parse_known_args()
    NEXT = release.next_version(OPTS.version)
    unittest.main(argv=sys.argv[:1] + rest, verbosity=2)
