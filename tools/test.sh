#!/bin/sh
# Installs what is missing, builds the Linux and the Windows programs, and
# runs every test: unit tests (also under the sanitizers), end-to-end tests on the real GTK window, and
# the Windows program's tests under Wine; the end-to-end tests once more
# against the GTK program built with the sanitizers, their five paths under
# valgrind, and a minute of fuzzing of the window-description reader. The
# Linux build's tests also make the release artefacts, check them, install
# the .deb and start it through its desktop entry, and build them all twice
# to compare. The Windows build's tests read the zip, the installer and the
# MSI, and install, start and uninstall the latter two under Wine. Last, the
# web build's page in headless Chromium.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
sh tools/setup.sh
status=0
for preset in scripted linux linux-asan linux-memcheck windows fuzz web; do
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset" || status=1
done
exit $status
