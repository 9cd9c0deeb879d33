#!/usr/bin/env bash
# Checks the desktop entry, the AppStream metadata and the MIME type with
# the freedesktop tools, pedantic and offline.
set -euo pipefail
desktop=$1/resources/desktop
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v appstreamcli >/dev/null || fail "appstreamcli is not installed"
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is not installed"
desktop-file-validate "$desktop/cleavix.desktop" || fail "desktop entry"
appstreamcli validate --pedantic --no-net --explain "$desktop"/*.metainfo.xml || fail "AppStream metadata"
# The metadata opens the MIME type that the entry and the MIME file declare.
type=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$desktop/cleavix-mime.xml")
grep -qx "MimeType=$type;" "$desktop/cleavix.desktop" || fail "the desktop entry does not open $type"
grep -q "<mediatype>$type</mediatype>" "$desktop"/*.metainfo.xml || fail "the metadata does not name $type"
echo "desktop metadata: ok"
