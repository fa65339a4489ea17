"""Builds the release artefacts twice from copies of the same source tree in
two different folders, at different times, with a different umask and time
zone, and checks that tools/package.sh gives byte-identical files in both:
unsigned, and the Windows files once more signed with one throwaway
certificate and no time stamp.

    reproducible.py SOURCE [PLATFORM ...]

Copies the files git tracks in SOURCE (as they are in the working tree);
each time stamp comes from SOURCE's commit date (cmake/release.cmake)."""

import filecmp
import os
import shutil
import sys
import unittest

import release


def build(tree, platforms, env, umask):
    release.package(tree, platforms, env, umask)
    dist = os.path.join(tree, "dist")
    return dist, sorted(os.listdir(dist))


SOURCE = PLATFORMS = None


class TwoBuilds(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        env = release.release_env(SOURCE)
        tmp = release.temporary_folder(cls, "fibre-repro-")
        keys = os.path.join(tmp, "keys")
        os.mkdir(keys)
        _, p12, password_file, _ = release.code_signing_certificate(keys)
        trees = [os.path.join(tmp, "a"), os.path.join(tmp, "second", "build-of-the-same-commit")]
        # Each form's (dist, names) from each tree.
        cls.results = {"unsigned": [], "signed": []}
        for tree, umask, tz in zip(trees, (0o022, 0o002), ("UTC", "Asia/Yekaterinburg")):
            release.copy_tracked(SOURCE, tree)
            dist, names = build(tree, PLATFORMS, dict(env, TZ=tz), umask)
            shutil.move(dist, dist + "-unsigned")
            cls.results["unsigned"].append((dist + "-unsigned", names))
            if not PLATFORMS or "windows" in PLATFORMS:
                cls.results["signed"].append(
                    build(tree, ["windows"], dict(release.signing_env(env, p12, password_file), TZ=tz), umask))

    def test_make_the_same_files(self):
        for form, results in self.results.items():
            if not results:
                continue
            with self.subTest(form):
                (_, names_a), (_, names_b) = results
                self.assertNotEqual(names_a, [], "package.sh built nothing")
                self.assertEqual(names_a, names_b, "the files the two builds made")

    def test_of_the_same_bytes(self):
        for form, results in self.results.items():
            if not results:
                continue
            (dist_a, names_a), (dist_b, names_b) = results
            for name in sorted(set(names_a) & set(names_b)):
                same = filecmp.cmp(os.path.join(dist_a, name), os.path.join(dist_b, name), shallow=False)
                print("%s %s %s" % ("same     " if same else "DIFFERENT", form, name))
                with self.subTest(form=form, name=name):
                    self.assertTrue(same, "%s %s differs between the two builds" % (form, name))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    SOURCE, PLATFORMS = os.path.abspath(sys.argv[1]), sys.argv[2:]
    unittest.main(argv=sys.argv[:1], verbosity=2)
