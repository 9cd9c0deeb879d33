#!/usr/bin/env bash
# Builds the Debian packages as scripts/package.sh does (dpkg-buildpackage
# from debian/, Debian's hardening flags) and checks them: what goes into
# which package, their dependencies, the package's own test run on the
# packaged tool, and not a single lintian tag, informational and pedantic
# ones included, on the source and both binary packages.
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The debugging information only costs time here: no -g, no -dbgsym packages.
DEB_BUILD_OPTIONS="noautodbgsym ${DEB_BUILD_OPTIONS:-}" DEB_CFLAGS_STRIP=-g DEB_CXXFLAGS_STRIP=-g \
    "$source/scripts/package.sh" "$work/out" >/dev/null
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
project_version=$(sed -n 's/^project(Cleavix VERSION \([0-9.]*\) .*/\1/p' "$source/CMakeLists.txt")
[ "$version" = "$project_version" ] || fail "debian/changelog says $version, CMakeLists.txt $project_version"
release=$(grep -o '<release version="[^"]*"' "$source"/resources/desktop/*.metainfo.xml | head -n 1)
[ "$release" = "<release version=\"$version\"" ] || fail "the metainfo's newest release is not $version: $release"

cli=$work/out/cleavix-cli_${version}_amd64.deb
gui=$work/out/cleavix_${version}_amd64.deb
for f in "$cli" "$gui" "$work/out/cleavix_${version}.dsc" "$work/out/cleavix_${version}_amd64.changes"; do
    [ -e "$f" ] || fail "not built: $(basename "$f"); built: $(ls "$work/out")"
done

# Read the control data once: grep -q stopping early would break the pipe.
cli_depends=$(dpkg-deb --field "$cli" Depends)
gui_depends=$(dpkg-deb --field "$gui" Depends)
echo "cleavix-cli Depends: $cli_depends"
echo "cleavix Depends: $gui_depends"
[[ "$cli_depends" == *libsodium* && "$cli_depends" == *libssl* ]] \
    || fail "cleavix-cli misses its libraries: $cli_depends"
[[ "$cli_depends" != *qt* && "$cli_depends" != *font* && "$cli_depends" != *xdg* ]] \
    || fail "cleavix-cli depends on the desktop's packages: $cli_depends"
for wanted in "cleavix-cli (= $version)" libqt6widgets6 fonts-ipafont-gothic qt6-translations-l10n xdg-utils; do
    [[ "$gui_depends" == *"$wanted"* ]] || fail "cleavix does not depend on $wanted"
done

# Each file in its package: the tool needs nothing of the desktop's.
cli_files=$(dpkg-deb --contents "$cli" | awk '{ print $6 }')
gui_files=$(dpkg-deb --contents "$gui" | awk '{ print $6 }')
for f in usr/bin/cleavix-cli usr/bin/cleavix-lha usr/lib/cleavix/libunlha32.so \
         usr/share/cleavix/cleavix.conf usr/share/locale/en/LC_MESSAGES/cleavix.mo \
         usr/share/man/man1/cleavix-cli.1.gz usr/share/man/man1/cleavix-lha.1.gz \
         usr/share/bash-completion/completions/cleavix-cli \
         usr/share/bash-completion/completions/cleavix-lha \
         usr/share/zsh/vendor-completions/_cleavix-cli usr/share/doc/cleavix-cli/copyright; do
    grep -qx "./$f" <<<"$cli_files" || fail "not in cleavix-cli: $f"
done
for f in usr/bin/cleavix usr/share/cleavix/Help.html usr/share/cleavix/Help.en.html \
         usr/share/applications/cleavix.desktop \
         usr/share/mime/packages/cleavix.xml usr/share/metainfo/net.example.morvane.cleavix.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/cleavix.svg usr/share/man/man1/cleavix.1.gz; do
    grep -qx "./$f" <<<"$gui_files" || fail "not in cleavix: $f"
done
for size in 16 22 24 32 48 64 128 256; do
    grep -qx "./usr/share/icons/hicolor/${size}x$size/apps/cleavix.png" <<<"$gui_files" \
        || fail "no ${size}x$size icon in cleavix"
done
! grep -q '^./usr/bin/cleavix-' <<<"$gui_files" || fail "cleavix holds the tool"

# The private archiver has no soname and nothing for ldconfig: neither
# package has a maintainer script.
for deb in "$cli" "$gui"; do
    control=$(dpkg-deb --info "$deb")
    [[ "$control" != *postinst* && "$control" != *postrm* ]] \
        || fail "$(basename "$deb") has maintainer scripts: $control"
done
maintainer=$(dpkg-deb --field "$cli" Maintainer)
[[ "$maintainer" =~ ^[A-Z][a-z]+( [A-Z][a-z]+)*\ \<[a-z]+@[a-z.]+\>$ ]] || fail "Maintainer: $maintainer"

# The package's own test (debian/tests) on the packaged tool, unpacked: the
# programs find their library and data from their own folder.
dpkg-deb --extract "$cli" "$work/root"
PATH="$work/root/usr/bin:$PATH" AUTOPKGTEST_TMP="$work/autopkgtest" \
    bash -c 'mkdir "$AUTOPKGTEST_TMP" && "$1"' _ "$source/debian/tests/split-join" \
    || fail "debian/tests/split-join on the packaged tool"

command -v lintian >/dev/null || fail "lintian is not installed"
# lintian speaks of running as root on standard error; the tags are on
# standard output, and there must be none.
tags=$(lintian -I --pedantic --fail-on none "$work/out/cleavix_${version}_amd64.changes" 2>"$work/lintian.err") \
    || { cat "$work/lintian.err" >&2; fail "lintian did not run"; }
[ -z "$tags" ] || { echo "$tags" >&2; fail "lintian tags"; }
echo "debian packages: ok"
