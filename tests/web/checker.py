"""What the checkers of the web's artefacts share: their command line, and
how their unittest cases run."""

import sys
import unittest


def arguments(usage, count):
    """The `count` arguments of the command line; the usage, and exit code
    1, when there are not that many."""
    if len(sys.argv) != count + 1:
        sys.exit(usage)
    return sys.argv[1:]


def run():
    """Runs the script's cases, each named as it runs."""
    unittest.main(module="__main__", argv=sys.argv[:1], verbosity=2)
