# shellcheck shell=bash disable=SC2034
# The set-up the split and join benchmarks share, sourced by them (not run on
# its own) with their arguments: BUILD_DIR SIZE_BYTES PIECE_KB ROUNDS. Leaves
# $root, $build, $size, $piece_kb, $rounds and $cli; a scratch folder $work,
# removed on exit; $src, SIZE_BYTES of random data; $work/password; and
# settings of their own in $XDG_CONFIG_HOME, with the archive step off so
# that the file itself is cut.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
size=${2:-1000000000}
piece_kb=${3:-100000}
rounds=${4:-3}
cli=$build/bin/cleavix-cli
[ -x "$cli" ] || { echo "no $cli; build first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/cleavix-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
src=$work/source.bin
head -c "$size" /dev/urandom >"$src"
printf 'bench password\n' >"$work/password"
mkdir -m 700 "$work/config" "$work/config/cleavix"
printf '0desu 0desu 1desu 1desu nothing /media/floppy/' >"$work/config/cleavix/cleavixset"
export XDG_CONFIG_HOME=$work/config
sync
