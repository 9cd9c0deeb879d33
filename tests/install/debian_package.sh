#!/usr/bin/env bash
# Builds the Debian package with CPack and checks it with lintian: no errors.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work" >/dev/null)
deb=$(ls "$work"/*.deb)
dpkg-deb --info "$deb" | grep -E 'Depends:' || { echo "FAIL: package has no dependencies" >&2; exit 1; }
dpkg-deb --info "$deb" | grep -q 'libqt6widgets6' || { echo "FAIL: Qt 6 Widgets missing from Depends" >&2; exit 1; }
if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb" || { echo "FAIL: lintian reports errors" >&2; exit 1; }
fi
echo "debian package: ok"
