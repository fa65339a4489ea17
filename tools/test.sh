#!/bin/sh
# Installs what is missing, builds the Linux, the Windows and the web
# programs, and runs every test of every tier: unit tests (also under the
# sanitizers), end-to-end tests on the real GTK window, and the Windows
# program's tests under Wine; the end-to-end tests once more against the
# GTK program built with the sanitizers, their five paths under valgrind,
# and a minute of fuzzing of the window-description reader. The release
# tier makes the release artefacts, checks them, installs the .deb and
# starts it through its desktop entry, installs, starts and uninstalls the
# Windows installer and MSI under Wine, and builds them all twice to
# compare; the soak tier runs the monkeys. Last, the web build's page in
# Chromium, Firefox and WebKit, and the web release's zip.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
sh tools/setup.sh
status=0
for preset in scripted linux linux-asan linux-memcheck windows fuzz web; do
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  case $preset in
    linux|windows) tiers="$preset $preset-release $preset-soak" ;;
    *) tiers=$preset ;;
  esac
  for tests in $tiers; do
    ctest --preset "$tests" || status=1
  done
done
exit $status
