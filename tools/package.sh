#!/bin/sh
# Builds the release artefacts of the current commit into dist/:
#   linux     fibreid_VERSION_amd64.deb, the GTK program for Debian and its kin
#   windows   the zip, the installer and the MSI of the Windows program
# `sh tools/package.sh` builds them all, `sh tools/package.sh linux` one
# platform's. Every time stamp in them is the commit's date (or the
# SOURCE_DATE_EPOCH given), so two builds of one commit give the same bytes.
# Release builds have build folders of their own, without the tests.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
sh tools/setup.sh
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct) || {
    echo "package.sh: not a git checkout; give SOURCE_DATE_EPOCH" >&2
    exit 1
  }
fi
export SOURCE_DATE_EPOCH
# CPack gives the members of a .deb the modes its files get under the umask.
umask 022
dist="$root/dist"
rm -rf "$dist"
mkdir -p "$dist"

for platform in ${*:-linux windows}; do
  case $platform in
    linux)
      # CPack packs what `cmake --install` puts under /usr.
      build=build/release-linux
      cmake --preset linux -B "$build" -DBUILD_TESTING=OFF
      cmake --build "$build"
      rm -rf "$build/packages"
      (cd "$build" && cpack -G DEB -B "$root/$build/packages")
      cp "$build"/packages/fibreid_*.deb "$dist/"
      ;;
    windows)
      # The zip, the installer and the MSI, built beside the program.
      build=build/release-windows
      cmake --preset windows -B "$build" -DBUILD_TESTING=OFF
      cmake --build "$build" --target fibre_win32_packages
      cp "$build"/packaging/win32/dist/* "$dist/"
      ;;
    *)
      echo "package.sh: no platform '$platform' (linux, windows)" >&2
      exit 2
      ;;
  esac
done
ls -l "$dist"
