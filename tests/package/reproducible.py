"""Builds the release artefacts twice from copies of the same source tree in
two different folders, at different times, with a different umask and time
zone, and checks that tools/package.sh gives byte-identical files in both.

    reproducible.py SOURCE [PLATFORM ...]

Copies the files git tracks in SOURCE (as they are in the working tree);
each time stamp comes from SOURCE's commit date (cmake/release.cmake)."""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import unittest


def copy_tracked(source, dest):
    names = subprocess.run(["git", "-C", source, "ls-files", "-z"], check=True,
                           capture_output=True).stdout.decode().split("\0")
    for name in filter(None, names):
        src = os.path.join(source, name)
        if os.path.lexists(src):  # deleted but not yet committed
            os.makedirs(os.path.dirname(os.path.join(dest, name)), exist_ok=True)
            shutil.copy2(src, os.path.join(dest, name), follow_symlinks=False)


def build(tree, platforms, env, umask):
    old = os.umask(umask)
    try:
        r = subprocess.run(["sh", os.path.join(tree, "tools", "package.sh")] + platforms,
                           cwd=tree, env=env, capture_output=True, text=True)
    finally:
        os.umask(old)
    if r.returncode != 0:
        raise AssertionError("package.sh in %s failed:\n%s%s" % (tree, r.stdout[-3000:], r.stderr[-3000:]))
    dist = os.path.join(tree, "dist")
    return dist, sorted(os.listdir(dist))


def release_env(source):
    """The environment for package.sh in a copy of SOURCE: none of the
    variables of the ctest that runs this test, and the time stamp of
    SOURCE's release, worked out here as the copies are no git checkouts."""
    epoch = subprocess.run(["cmake", "-P", os.path.join(source, "cmake", "release.cmake")], check=True,
                           capture_output=True, text=True).stdout.strip()
    env = {k: v for k, v in os.environ.items() if not k.startswith(("CMAKE_", "CTEST_"))}
    env["SOURCE_DATE_EPOCH"] = epoch
    return env


SOURCE = PLATFORMS = None


class TwoBuilds(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        env = release_env(SOURCE)
        tmp = tempfile.TemporaryDirectory(prefix="fibre-repro-")
        cls.addClassCleanup(tmp.cleanup)
        trees = [os.path.join(tmp.name, "a"), os.path.join(tmp.name, "second", "build-of-the-same-commit")]
        cls.results = []
        for tree, umask, tz in zip(trees, (0o022, 0o002), ("UTC", "Asia/Yekaterinburg")):
            copy_tracked(SOURCE, tree)
            cls.results.append(build(tree, PLATFORMS, dict(env, TZ=tz), umask))

    def test_make_the_same_files(self):
        (_, names_a), (_, names_b) = self.results
        self.assertNotEqual(names_a, [], "package.sh built nothing")
        self.assertEqual(names_a, names_b, "the files the two builds made")

    def test_of_the_same_bytes(self):
        (dist_a, names_a), (dist_b, names_b) = self.results
        for name in sorted(set(names_a) & set(names_b)):
            same = filecmp.cmp(os.path.join(dist_a, name), os.path.join(dist_b, name), shallow=False)
            print("%s %s" % ("same     " if same else "DIFFERENT", name))
            with self.subTest(name):
                self.assertTrue(same, "%s differs between the two builds" % name)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    SOURCE, PLATFORMS = os.path.abspath(sys.argv[1]), sys.argv[2:]
    unittest.main(argv=sys.argv[:1], verbosity=2)
