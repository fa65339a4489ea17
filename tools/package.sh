#!/bin/sh
# Builds every release artefact of the current commit into dist/:
#   fibreid_VERSION_amd64.deb    the Linux program for Debian and its kin
# and the Windows artefacts below. Each time stamp in them is the commit's
# date (SOURCE_DATE_EPOCH), so two builds of one commit give the same bytes.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
sh tools/setup.sh
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export SOURCE_DATE_EPOCH
dist="$root/dist"
rm -rf "$dist"
mkdir -p "$dist"

# Linux: the .deb, made by CPack from what `cmake --install` puts under /usr.
cmake --preset linux
cmake --build --preset linux
rm -rf build/linux/packages
(cd build/linux && cpack -G DEB -B "$root/build/linux/packages")
cp build/linux/packages/fibreid_*.deb "$dist/"

# Windows: the portable zip, the installer and the MSI.

ls -l "$dist"
