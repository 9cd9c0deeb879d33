#!/usr/bin/env bash
# Times a join that rebuilds lost pieces from the recovery volumes against
# par2 repair of the same set followed by cat of the pieces, in the same
# run: wall time, CPU time (user + system) and peak memory of each, and a
# join of the whole set for the cost of the join alone.
#
#   bench/rebuild.sh [BUILD_DIR] [SIZE_BYTES] [PIECE_BYTES] [PERCENT] [LOST]
#
# Defaults: build/, 300 MB, floppy pieces of 1,440,000 bytes, 10 %, 2 pieces
# lost (the second and the middle one). The work folder is $TMPDIR (or
# /tmp); it needs about four times SIZE_BYTES free.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
size=${2:-300000000}
piece=${3:-1440000}
percent=${4:-10}
lost=${5:-2}
cli=$build/bin/cleavix-cli
[ -x "$cli" ] || { echo "no $cli; build first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }
command -v par2 >/dev/null || { echo "needs par2 (Debian package par2)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/cleavix-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/set"
head -c "$size" /dev/urandom >"$work/set/source.bin"
mkdir -m 700 "$work/config" "$work/config/cleavix"
printf '0desu 0desu 1desu 1desu nothing /media/floppy/' >"$work/config/cleavix/cleavixset"
export XDG_CONFIG_HOME=$work/config
(cd "$work/set" && "$cli" split --quiet --no-batch --size "${piece}B" --recovery "$percent%" source.bin)
sha=$(sha256sum <"$work/set/source.bin" | cut -d' ' -f1)
rm "$work/set/source.bin"
pieces=$(ls "$work/set" | grep -c '^data[0-9]*$')
volumes=$(ls "$work/set" | grep -c '^info\.vol')
echo "$size bytes in pieces of $piece: $pieces pieces, $volumes volumes ($percent %), $lost lost, $(nproc) cores"

# A fresh copy of the set in $work/run with `$1` pieces lost.
fresh() {
    rm -rf "$work/run" && cp -a "$work/set" "$work/run"
    local n
    for ((n = 0; n < $1; n++)); do rm "$work/run/data$((2 + n * pieces / ($1 + 1)))"; done
    sync
}
# Runs a command in $work/run under /usr/bin/time, checks the joined file,
# and prints its wall seconds, CPU seconds and peak MiB.
measure() {
    local label=$1
    shift
    (cd "$work/run" && /usr/bin/time -f '%e %M %U %S' -o "$work/time" "$@" >/dev/null 2>"$work/stderr") ||
        { cat "$work/stderr" >&2; exit 1; }
    [ "$(sha256sum <"$work/run/source.bin" | cut -d' ' -f1)" = "$sha" ] || { echo "$label: wrong bytes" >&2; exit 1; }
    local elapsed peak_kb user sys
    read -r elapsed peak_kb user sys <"$work/time"
    printf '%-34s %7.2f s wall %7.2f s CPU %8.1f MiB\n' "$label" "$elapsed" \
        "$(awk "BEGIN{print $user + $sys}")" "$(awk "BEGIN{print $peak_kb / 1024}")"
}
fresh 0
measure "join, nothing lost" "$cli" join --quiet --keep info.set
fresh "$lost"
measure "join, $lost rebuilt" "$cli" join --quiet --keep info.set
fresh "$lost"
order=$(for ((n = 1; n <= pieces; n++)); do printf 'data%d ' "$n"; done)
measure "par2 repair + cat" sh -c "par2 repair -q info.par2 && cat $order >source.bin"
