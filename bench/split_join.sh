#!/usr/bin/env bash
# Times cleavix-cli's plain and encrypted split and join of one large file
# against split -b and cat on the same file in the same run, and prints the
# ratios and each program's peak memory.
#
#   bench/split_join.sh [BUILD_DIR] [SIZE_BYTES] [PIECE_KB] [ROUNDS]
#
# Defaults: build/, 1 GB, pieces of 100 MB, best of 3 rounds. The work folder
# is $TMPDIR (or /tmp); it needs about three times SIZE_BYTES free.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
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
# Settings of its own, with the archive step off: the file itself is cut.
mkdir -p "$work/config/cleavix"
printf '0desu 0desu 1desu 1desu nothing /media/floppy/' >"$work/config/cleavix/cleavixset"
export XDG_CONFIG_HOME=$work/config
sync

# Runs a command under /usr/bin/time; leaves seconds and peak KB in
# $elapsed and $peak_kb.
measure() {
    sync
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>"$work/stderr" ||
        { cat "$work/stderr" >&2; exit 1; }
    read -r elapsed peak_kb <"$work/time"
}

declare -A best peak
record() {  # name
    if [ -z "${best[$1]:-}" ] || awk "BEGIN{exit !($elapsed < ${best[$1]})}"; then
        best[$1]=$elapsed
    fi
    peak[$1]=$peak_kb
}

for ((r = 1; r <= rounds; r++)); do
    # split -b and cat
    d=$work/coreutils && mkdir "$d"
    cd "$d"
    measure split -b "${piece_kb}000" "$src" piece. && record split_b
    measure sh -c 'cat piece.* >joined' && record cat
    cd "$work"
    cmp -s "$src" "$d/joined" || { echo "cat result differs" >&2; exit 1; }
    rm -rf "$d"

    for mode in plain encrypted; do
        d=$work/$mode && mkdir "$d"
        ln "$src" "$d/source.bin"
        pw=()
        [ "$mode" = encrypted ] && pw=(--password-file "$work/password")
        measure "$cli" split --quiet --no-batch --size "$piece_kb" "${pw[@]}" "$d/source.bin"
        record "split_$mode"
        rm "$d/source.bin"  # the join creates it anew
        measure "$cli" join --quiet --keep "${pw[@]}" "$d/info.set"
        record "join_$mode"
        cmp -s "$src" "$d/source.bin" || { echo "$mode join result differs" >&2; exit 1; }
        rm -rf "$d"
    done
done

ratio() { awk "BEGIN{printf \"%.2f\", $1 / $2}"; }
verdict() { awk "BEGIN{print ($1 <= $2) ? \"ok\" : \"OVER\"}"; }
mib() { awk "BEGIN{printf \"%.1f\", $1 / 1024}"; }

echo "file $size bytes, pieces of ${piece_kb} KB, best of $rounds rounds"
printf '%-18s %8s %10s\n' run seconds "peak MiB"
for k in split_b cat split_plain join_plain split_encrypted join_encrypted; do
    printf '%-18s %8s %10s\n' "$k" "${best[$k]}" "$(mib "${peak[$k]}")"
done
echo
r1=$(ratio "${best[split_plain]}" "${best[split_b]}")
r2=$(ratio "${best[join_plain]}" "${best[cat]}")
r3=$(ratio "${best[split_encrypted]}" "${best[split_plain]}")
r4=$(ratio "${best[join_encrypted]}" "${best[join_plain]}")
echo "plain split / split -b     $r1  (target <= 1.0: $(verdict "$r1" 1.0))"
echo "plain join / cat           $r2  (target <= 1.0: $(verdict "$r2" 1.0))"
echo "encrypted / plain split    $r3  (target <= 1.3: $(verdict "$r3" 1.3))"
echo "encrypted / plain join     $r4  (target <= 1.3: $(verdict "$r4" 1.3))"
for k in split_plain join_plain split_encrypted join_encrypted; do
    m=$(mib "${peak[$k]}")
    echo "peak memory $k ${m} MiB  (target < 16: $(verdict "$m" 15.99))"
done
