#!/usr/bin/env bash
# Builds the Debian package: a build of the shipped programs alone, with
# Debian's compiler and linker flags (hardening included: fortify, stack
# protector, relro, bindnow, PIE), packed by CPack.
# Usage: scripts/package.sh [BUILD_DIR [OUTPUT_DIR]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"
cleavix_install_deps "${cleavix_run_packages[@]}" dpkg-dev
build=${1:-$root/build-package}
out=${2:-$build}
# The package's files are stripped (CPACK_STRIP_FILES), so the build leaves
# out the debug information that would only be thrown away: a fifth of its
# processor time, and the same code.
flags() {
    DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1" |
        sed -E 's/(^| )-g( |$)/ /g'
}
# CMake takes no preprocessor flags of its own: they go with the compilers'.
CFLAGS="$(flags CFLAGS) $(flags CPPFLAGS)" CXXFLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS)" \
    LDFLAGS="$(flags LDFLAGS)" \
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCLEAVIX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "${CLEAVIX_JOBS:-$(nproc)}"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
ls "$out"/*.deb
