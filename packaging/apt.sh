#!/bin/sh
# Makes a folder of .debs a signed apt repository in the flat form (one
# folder, "Suites: ./"), which any static web server serves as it is:
#   Packages                 the index of every .deb in the folder
#   Release                  the hashes of Packages, with InRelease (signed
#                            inline) and Release.gpg (a detached signature)
#   fibreid.gpg              the publisher's public key, a binary keyring
#   fibreid.sources          the deb822 source for /etc/apt/sources.list.d/,
#                            trusting that keyring alone (Signed-By)
#
#   FIBRE_APT_KEY=secret.asc FIBRE_APT_DATE=YYYY-MM-DD [FIBRE_APT_PASSPHRASE_FILE=file] \
#     [FIBRE_APT_URI=url] sh packaging/apt.sh FOLDER
#
# FIBRE_APT_KEY is the publisher's armored secret key; FIBRE_APT_DATE the
# release's date (tools/package.sh gives the newest release's), which
# Release carries and the signatures are made at, so that two runs give the
# same bytes (gpg signs nothing dated before its key was made: with a newer
# key, the signatures carry the key's time); FIBRE_APT_PASSPHRASE_FILE a
# file holding the key's passphrase, if it has one; FIBRE_APT_URI where the
# folder is served, for fibreid.sources. Packages of older releases stay in
# the folder until the publisher deletes them; each run indexes what is
# there.
set -eu
repo=$1
key=$(realpath "${FIBRE_APT_KEY:?the publisher\'s armored OpenPGP secret key}")
passphrase=${FIBRE_APT_PASSPHRASE_FILE:+$(realpath "$FIBRE_APT_PASSPHRASE_FILE")}
uri=${FIBRE_APT_URI:-https://school.example/fibreid/}
: "${FIBRE_APT_DATE:?the release date, YYYY-MM-DD}"
date=$(LC_ALL=C date -u -R -d "$FIBRE_APT_DATE")

# gpg gets a home of its own, removed at the end: the publisher's keyrings,
# and the agent that holds their keys, are never touched.
GNUPGHOME=$(mktemp -d)
export GNUPGHOME
trap 'gpgconf --kill gpg-agent; rm -rf "$GNUPGHOME"' EXIT
gpg_() {
  gpg --batch --quiet --yes --pinentry-mode loopback ${passphrase:+--passphrase-file "$passphrase"} "$@"
}
# gpg says each time that its clock is stopped.
signed_() {
  gpg_ --faked-system-time "$when!" "$@" 2>"$GNUPGHOME/said" || { cat "$GNUPGHOME/said" >&2; exit 1; }
}
gpg_ --import "$key"
fpr=$(gpg --batch --with-colons --list-secret-keys | awk -F: '$1 == "fpr" { print $10; exit }')
if [ -z "$fpr" ]; then
  echo "apt.sh: $key holds no secret key" >&2
  exit 2
fi
# The signatures' time: the release's, or the newest signing key's making.
made=$(gpg --batch --with-colons --list-keys "$fpr" |
  awk -F: '($1 == "pub" || $1 == "sub") && $12 ~ /s/ { print $6 }' | sort -n | tail -n 1)
when=$(date -u -d "$FIBRE_APT_DATE" +%s)
if [ "$made" -gt "$when" ]; then
  when=$made
fi

cd "$repo"
rm -f Packages Release InRelease Release.gpg
# SHA-256 alone: no MD5 or SHA-1, which apt no longer trusts, and no
# SHA-512 beside it, which adds nothing apt would check the more.
weak="-o APT::FTPArchive::MD5=false -o APT::FTPArchive::SHA1=false -o APT::FTPArchive::SHA512=false"
apt-ftparchive $weak packages . >Packages
# No Valid-Until. Debian puts it only on archives that a machine re-signs
# on a schedule (its security archive, every few days); a repository that
# changes when a release comes out would be refused by every school machine
# once the date passed, until the publisher signed it again. What it guards
# against, an old copy served in place of the current one, can hold a
# machine back but never install what the key did not sign.
apt-ftparchive $weak -o "APT::FTPArchive::Release::Date=$date" \
  -o APT::FTPArchive::Release::Origin=fibreid -o APT::FTPArchive::Release::Label=fibreid \
  -o "APT::FTPArchive::Release::Description=fibreid, naming a textile fibre" release . >"$GNUPGHOME/Release"
mv "$GNUPGHOME/Release" Release
signed_ --local-user "$fpr" --digest-algo SHA512 --clearsign --output InRelease Release
signed_ --local-user "$fpr" --digest-algo SHA512 --armor --detach-sign --output Release.gpg Release
gpg --batch --export --export-options export-minimal "$fpr" >fibreid.gpg

cat >fibreid.sources <<SOURCES
# The fibreid repository, trusted through its own key alone. On each machine:
#   fetch fibreid.gpg from $uri into /etc/apt/keyrings/ and this file
#   into /etc/apt/sources.list.d/, then run apt update and apt install fibreid.
Types: deb
URIs: $uri
Suites: ./
Signed-By: /etc/apt/keyrings/fibreid.gpg
SOURCES
