#!/usr/bin/env python3
"""The environment every Wine process of the tests and the benchmarks runs
in, given its prefix:

- a 32-bit prefix, the program's own kind;
- no debug channels: Wine's fixme lines would fill the logs;
- no Mono or Gecko: a new prefix would offer to download and install them
  (a dialog, and a download);
- no menu builder: it would write menu entries and icons into HOME.

    wine_env.py PREFIX     prints it as NAME=value lines, for a shell
                           (export "$line") or CMake
"""

import os
import sys

SETTINGS = {
    "WINEARCH": "win32",
    "WINEDEBUG": "-all",
    "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
}


def environment(prefix, base=None):
    """`base` (this process's environment unless given) set up for Wine with
    the prefix `prefix`."""
    env = dict(os.environ if base is None else base)
    env.update(SETTINGS)
    env["WINEPREFIX"] = os.path.abspath(prefix)
    return env


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    for name, value in sorted(environment(argv[1], {}).items()):
        print("%s=%s" % (name, value))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
