#!/usr/bin/env bash
# Makes the archives of a .deb again as Debian's own tools make a reproducible one: dpkg-deb
# builds it from the unpacked package, every file and folder's time set to SOURCE_DATE_EPOCH,
# owned by root (--root-owner-group), its tar members sorted by name, the ar members' times that
# same time. CPack's archives carry the time of the build and the order its file listing gave.
#   SOURCE_DATE_EPOCH=SECONDS packaging/reproducible_deb.sh PACKAGE.deb   (rewritten in place)
set -euo pipefail
deb=$1
: "${SOURCE_DATE_EPOCH:?set SOURCE_DATE_EPOCH to the time of the package}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

dpkg-deb --raw-extract "$deb" "$work/root"
# Modes as the install rules give them, whatever the umask of the one building: no write bit for
# group and others.
chmod -R go-w "$work/root"
find "$work/root" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +
# One compressor thread: xz's output depends on how many it uses.
dpkg-deb --root-owner-group -Zxz --threads-max=1 --build "$work/root" "$work/package.deb" >/dev/null
mv "$work/package.deb" "$deb"
