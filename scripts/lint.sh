#!/usr/bin/env bash
# Checks the sources: every C++ file laid out as .clang-format says, and,
# given the folder of a clang build, the checks of .clang-tidy over the
# program's files in its compile commands; with "all", over the tests and
# benchmarks too (three times the cost, so the test script leaves them out).
#
#   scripts/lint.sh [CLANG_BUILD_FOLDER [all]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ -d .git ] || [ -f .git ]; then
    mapfile -t sources < <(git ls-files '*.cc' '*.h')
else
    mapfile -t sources < <(find common platform age engine lha settings workers cli ui resources tests bench \
        -name '*.cc' -o -name '*.h' | sort)
fi
echo "clang-format: ${#sources[@]} files"
clang-format --dry-run -Werror "${sources[@]}"

# The operating system's calls stay behind platform/: no other source of
# the program includes a POSIX header, so the fault-injecting doubles of
# platform/testing/ reach every call a test needs to fail. The tests and
# benchmarks set up and measure the real system, and are not checked.
posix_headers='(unistd|fcntl|spawn|dirent|termios|poll|signal|pwd|grp|dlfcn|pthread|sys/[a-z_]+)\.h'
posix_allowed=(
    # The archiver is a library of its own, without platform/: its system
    # calls sit in one file of its own.
    '^lha/src/posix_os\.cc$'
    # cleavix-lha guards its standard descriptors itself, for the same reason.
    '^lha/tool/cleavix_lha\.cc$'
)
allowed=$(IFS='|'; echo "${posix_allowed[*]}")
mapfile -t posix_offenders < <(printf '%s\n' "${sources[@]}" |
    grep -E '^(common|age|engine|lha|settings|workers|cli|ui|resources)/' |
    grep -Ev "$allowed" |
    xargs -r grep -lE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<$posix_headers>" || true)
if [ ${#posix_offenders[@]} -gt 0 ]; then
    echo "POSIX headers outside platform/ (put the call behind platform/):"
    printf '  %s\n' "${posix_offenders[@]}"
    exit 1
fi
echo "POSIX headers: only in platform/ and the allowed files"

# Two classes of one name in one namespace make one program with two
# layouts under one name: the linker keeps either's vtable and inline
# functions for both. Every class a header declares at namespace level has
# a name of its own across the program's headers.
mapfile -t clashes < <(printf '%s\n' "${sources[@]}" |
    grep -E '^(common|platform|age|engine|lha|settings|workers|cli|ui|resources)/.*\.h$' |
    xargs -r grep -hoE '^(class|struct) [A-Z][A-Za-z0-9_]*( final)? *[:{]' |
    sed -E 's/^(class|struct) ([A-Za-z0-9_]+).*/\2/' | sort | uniq -d)
if [ ${#clashes[@]} -gt 0 ]; then
    echo "classes declared under one name in two headers:"
    printf '  %s\n' "${clashes[@]}"
    exit 1
fi
echo "class names: one header each"

[ $# -ge 1 ] || exit 0
build=$1
folders="common|platform|age|engine|lha|settings|workers|cli|ui|resources"
[ "${2:-}" = all ] && folders="$folders|tests|bench"
# Only the tree's own files; the build folders hold generated sources.
echo "clang-tidy: $folders"
run-clang-tidy -p "$build" -j "$(nproc)" -quiet "^$root/($folders)/" \
    > "$build/clang-tidy.log" 2>&1 || {
    sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -E '(warning|error):' | sort -u
    echo "clang-tidy found the above (whole output: $build/clang-tidy.log)"
    exit 1
}
