#!/usr/bin/env bash
# Builds the Debian packages from debian/ with dpkg-buildpackage: the source
# package and the binary packages cleavix-cli (the tool, the archiver, no
# Qt) and cleavix (the desktop program), with Debian's flags (hardening
# included: fortify, stack protector, relro, bindnow, PIE). The build runs in
# a copy of the sources, so the checkout gains no build folder and no files
# of debhelper's.
# Usage: scripts/package.sh [OUTPUT_DIR]   (default: build-package/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"
cleavix_install_deps "${cleavix_run_packages[@]}" "${cleavix_package_packages[@]}"
out=${1:-$root/build-package}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
tree=$work/cleavix-$version
mkdir "$tree"

# What a checkout holds, as it is now (changes not yet committed included),
# or, from an unpacked source, everything but the build folders.
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$root" ls-files -z --cached --others --exclude-standard |
        (cd "$root" && while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done) |
        tar -C "$root" --null -T - -cf - | tar -C "$tree" -xf -
else
    tar -C "$root" --exclude='./build*' --exclude='./.git' --exclude='./obj-*' -cf - . |
        tar -C "$tree" -xf -
fi

(cd "$tree" && dpkg-buildpackage -us -uc -j"${CLEAVIX_JOBS:-$(nproc)}" >"$work/build.log" 2>&1) \
    || { tail -n 40 "$work/build.log" >&2; echo "dpkg-buildpackage failed" >&2; exit 1; }
rm -f "$out"/cleavix*_"$version"*
find "$work" -maxdepth 1 -type f -name "cleavix*_$version*" -exec mv -t "$out" {} +
ls "$out"/cleavix*_"$version"*
