#!/bin/sh
# Installs what the build and the tests need on Debian 12, skipping what is
# already there: the Debian packages, then the web tests' npm packages at the
# versions their lockfile pins (`setup.sh debian`: the Debian packages
# alone, all a build needs). Runs apt as root, or through sudo otherwise.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
packages=$(grep -v '^#' "$here/debian-packages.txt" | grep -v '^$')

# A package counts as there when it is installed or an installed package
# provides it (another vendor's nodejs brings its own npm).
provided=$(dpkg-query -W -f='${db:Status-Abbrev} ${Provides}\n' 2>/dev/null | sed -n 's/^ii  *//p' |
           tr ',' '\n' | sed 's/^ *//; s/ .*//')
missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" &&
     ! echo "$provided" | grep -qx "$p"; then
    missing="$missing $p"
  fi
done

if [ -n "$missing" ]; then
  if [ "$(id -u)" -eq 0 ]; then as_root=""; else as_root="sudo"; fi
  echo "Installing:$missing"
  if echo "$missing" | grep -q ':i386' && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $as_root dpkg --add-architecture i386
  fi
  $as_root apt-get update -q
  DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -q --no-install-recommends $missing
fi

# axe-core, Lighthouse and the Nu HTML checker for the web page's audits,
# exactly as locked, with no install scripts: nothing may fetch a browser or
# a Java runtime (the tests use Debian's Chromium and Java). Done again only
# when the lockfile changed.
[ "${1:-}" = debian ] && exit 0
web="$here/../tests/web"
if ! cmp -s "$web/package-lock.json" "$web/node_modules/.fibre-lock"; then
  echo "Installing the web tests' npm packages"
  (cd "$web" && npm ci --ignore-scripts --no-audit --no-fund)
  cp "$web/package-lock.json" "$web/node_modules/.fibre-lock"
fi
