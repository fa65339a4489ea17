#!/bin/sh
# Builds the release artefacts of the current commit into dist/:
#   linux     fibreid_VERSION_amd64.deb, the GTK program for Debian and its kin
#   windows   the zip, the installer and the MSI of the Windows program
#   web       fibreid_VERSION_web.zip, the static site of the web build
#   apt       apt/, the .deb in a signed apt repository (packaging/apt.sh),
#             dated by the newest release in RELEASES
# `sh tools/package.sh` builds the first three, `sh tools/package.sh linux`
# one platform's. Every time stamp in them is the commit's date (or the
# SOURCE_DATE_EPOCH given; see cmake/release.cmake), so two builds of one
# commit give the same bytes.
#
# The Windows files are signed when the environment names the publisher's
# certificate: FIBRE_SIGN_PKCS12, a PKCS#12 file of the certificate and its
# key, FIBRE_SIGN_PASSWORD_FILE, a file holding its password, and, to have
# each signature time-stamped, FIBRE_SIGN_TIMESTAMP_URL. The apt repository
# needs FIBRE_APT_KEY (see packaging/apt.sh). dist/apt/ is kept from one run
# to the next: each release's package is added to what is there.
# Release builds have build folders of their own, without the tests.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
# The files the environment names, as seen from where this was started.
for var in FIBRE_SIGN_PKCS12 FIBRE_SIGN_PASSWORD_FILE FIBRE_APT_KEY FIBRE_APT_PASSPHRASE_FILE; do
  eval "file=\${$var:-}"
  if [ -n "$file" ] && [ -e "$file" ]; then
    export "$var=$(realpath "$file")"
  fi
done
cd "$root"
platforms=${*:-linux windows web}
case " $platforms " in
  *" apt "*)
    if [ -z "${FIBRE_APT_KEY:-}" ] || [ ! -r "$FIBRE_APT_KEY" ]; then
      echo "package.sh: apt needs FIBRE_APT_KEY, the file of the publisher's armored OpenPGP secret key" \
        "(and FIBRE_APT_PASSPHRASE_FILE, a file holding its passphrase, if it has one)" >&2
      exit 2
    fi
    ;;
esac
sh tools/setup.sh debian
SOURCE_DATE_EPOCH=$(cmake -P cmake/release.cmake)
export SOURCE_DATE_EPOCH
# CPack gives the members of a .deb the modes its files get under the umask.
umask 022
dist="$root/dist"
mkdir -p "$dist"
find "$dist" -mindepth 1 -maxdepth 1 ! -name apt -exec rm -rf {} +

# The Debian package, into build/release-linux/packages/; CPack packs what
# `cmake --install` puts under /usr.
deb() {
  build=build/release-linux
  cmake --preset linux -B "$build" -DBUILD_TESTING=OFF
  cmake --build "$build"
  rm -rf "$build/packages"
  (cd "$build" && cpack -G DEB -B "$root/$build/packages")
}

for platform in $platforms; do
  case $platform in
    linux)
      deb
      cp "$build"/packages/fibreid_*.deb "$dist/"
      ;;
    windows)
      # The zip, the installer and the MSI, built beside the program.
      build=build/release-windows
      if [ -n "${FIBRE_SIGN_PKCS12:-}" ] || [ -n "${FIBRE_SIGN_PASSWORD_FILE:-}" ]; then
        if [ ! -r "${FIBRE_SIGN_PKCS12:-}" ] || [ ! -r "${FIBRE_SIGN_PASSWORD_FILE:-}" ]; then
          echo "package.sh: signing needs both FIBRE_SIGN_PKCS12 and FIBRE_SIGN_PASSWORD_FILE, readable files" >&2
          exit 2
        fi
      else
        echo "package.sh: no FIBRE_SIGN_PKCS12 and FIBRE_SIGN_PASSWORD_FILE given: the Windows files are not signed"
      fi
      # Given each time, so that a build folder signed before is not again.
      cmake --preset windows -B "$build" -DBUILD_TESTING=OFF -DFIBRE_SIGN_PKCS12="${FIBRE_SIGN_PKCS12:-}" \
        -DFIBRE_SIGN_PASSWORD_FILE="${FIBRE_SIGN_PASSWORD_FILE:-}" \
        -DFIBRE_SIGN_TIMESTAMP_URL="${FIBRE_SIGN_TIMESTAMP_URL:-}"
      cmake --build "$build" --target package
      cp "$build"/packaging/win32/dist/* "$dist/"
      ;;
    apt)
      deb
      mkdir -p "$dist/apt"
      cp "$build"/packages/fibreid_*.deb "$dist/apt/"
      FIBRE_APT_DATE=$(cmake -DWHAT=date -P cmake/release.cmake) sh packaging/apt.sh "$dist/apt"
      ;;
    web)
      # The site's files (the page, the loader, the module, the manifest,
      # the icons and the worker), at the top of the zip, to be unpacked
      # into any static web server's folder.
      build=build/release-web
      cmake --preset web -B "$build" -DBUILD_TESTING=OFF
      cmake --build "$build"
      version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
      cmake -DFOLDER="$build/site" -DZIP="$dist/fibreid_${version}_web.zip" -DEPOCH="$SOURCE_DATE_EPOCH" \
        -P packaging/zip.cmake
      ;;
    *)
      echo "package.sh: no platform '$platform' (linux, windows, web, apt)" >&2
      exit 2
      ;;
  esac
done
ls -l "$dist"
