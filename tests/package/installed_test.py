"""Installs the Debian package into a throwaway root (as dpkg would unpack
it, without touching the system) and runs the start-up scenarios against the
installed program, started through its desktop entry with gtk-launch.

    installed_test.py --deb-dir DIR --app-id ID [--screenshots DIR]"""

import argparse
import glob
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--deb-dir", required=True)
    ap.add_argument("--app-id", required=True)
    ap.add_argument("--screenshots")
    opts = ap.parse_args()
    debs = glob.glob(os.path.join(opts.deb_dir, "*.deb"))
    if len(debs) != 1:
        print("expected one package in %s, found %r" % (opts.deb_dir, debs))
        return 1
    with tempfile.TemporaryDirectory(prefix="fibre-root-") as root:
        subprocess.run(["dpkg-deb", "--extract", debs[0], root], check=True)
        usr = os.path.join(root, "usr")
        argv = [sys.executable, os.path.join(HERE, "..", "e2e", "run.py"), "--driver", "gtk",
                "--program", os.path.join(usr, "bin", "fibreid"),
                "--launch", opts.app_id, "--share", os.path.join(usr, "share"),
                "--group", "startup", "--group", "installed"]
        if opts.screenshots:
            argv += ["--screenshots", opts.screenshots]
        return subprocess.run(argv).returncode


if __name__ == "__main__":
    sys.exit(main())
