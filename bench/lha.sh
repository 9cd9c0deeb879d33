#!/usr/bin/env bash
# Compares our LHA archiver with gzip -6 (size, compression and extraction
# speed) and with lhasa (extraction speed) on the same inputs in one run:
# text (licences and manual pages), programs from /usr/bin, and data that is
# already compressed. Then runs lha_bench for the codec alone, in memory.
#
#   bench/lha.sh [BUILD_DIR] [ROUNDS]     (defaults: build/, best of 3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
rounds=${2:-3}
tool=$build/bin/cleavix-lha
for p in "$tool" "$build/bin/lha_bench"; do
    [ -x "$p" ] || { echo "no $p; build first" >&2; exit 1; }
done
command -v lhasa >/dev/null || { echo "needs lhasa" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/cleavix-lha-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The inputs, copied so every program reads the same files from the page cache.
mkdir -p "$work/text" "$work/binaries" "$work/compressed"
cp /usr/share/common-licenses/* "$work/text/" 2>/dev/null || true
n=0
for page in /usr/share/man/man1/*.1.gz /usr/share/man/man8/*.8.gz; do
    [ -f "$page" ] || continue
    zcat "$page" > "$work/text/$(basename "$page" .gz)" 2>/dev/null || continue
    n=$((n + 1))
    [ "$n" -ge 400 ] && break
done
find /usr/bin -maxdepth 1 -type f -size +100k -size -4M | sort | head -n 40 |
    while read -r f; do cp "$f" "$work/binaries/"; done
find /usr/share /usr/lib -type f \( -name '*.gz' -o -name '*.xz' -o -name '*.bz2' -o -name '*.png' \
    -o -name '*.jar' -o -name '*.zip' \) -size +30k -size -1000k 2>/dev/null | sort | head -n 60 |
    while read -r f; do i=$((${i:-0} + 1)); cp "$f" "$work/compressed/c$i-$(basename "$f")"; done

# best_of COMMAND...: the least processor time (user + system) of $rounds
# runs, in seconds. Processor time, not wall time, because the machines this
# runs on are shared; every program here is single-threaded.
best_of() {
    local best="" t
    for _ in $(seq "$rounds"); do
        rm -rf "$work/out" && mkdir "$work/out"
        /usr/bin/time -o "$work/time" -f "%U + %S" "$@" >/dev/null 2>&1 || true
        t=$(bc -l < "$work/time")
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
    done
    echo "$best"
}
mbs() { echo "scale=1; $1 / 1000000 / $2" | bc -l; }

printf '%-11s %8s | %10s %10s %6s | %8s %8s | %8s %8s %8s\n' corpus "MB in" "lzh bytes" "gz bytes" \
    "size" "a MB/s" "gz MB/s" "e MB/s" "lhasa" "gunzip"
for corpus in text binaries compressed; do
    dir=$work/$corpus
    files=("$dir"/*)
    bytes=$(cat "${files[@]}" | wc -c)
    rm -f "$work/$corpus.lzh"
    t_ours=$(best_of sh -c "rm -f '$work/$corpus.lzh' && '$tool' a '$work/$corpus.lzh' $dir/*")
    t_gzip=$(best_of sh -c "gzip -6 -c $dir/* > '$work/$corpus.gz'")
    lzh=$(stat -c %s "$work/$corpus.lzh")
    gz=$(stat -c %s "$work/$corpus.gz")
    t_ex=$(best_of "$tool" e "$work/$corpus.lzh" "$work/out")
    t_lhasa=$(best_of lhasa xqw="$work/out" "$work/$corpus.lzh")
    t_gunzip=$(best_of sh -c "gzip -dc '$work/$corpus.gz' > '$work/out/all'")
    printf '%-11s %8.1f | %10d %10d %+5.1f%% | %8s %8s | %8s %8s %8s\n' "$corpus" \
        "$(echo "$bytes / 1000000" | bc -l)" "$lzh" "$gz" "$(echo "($lzh - $gz) * 100 / $gz" | bc -l)" \
        "$(mbs "$bytes" "$t_ours")" "$(mbs "$bytes" "$t_gzip")" \
        "$(mbs "$bytes" "$t_ex")" "$(mbs "$bytes" "$t_lhasa")" "$(mbs "$bytes" "$t_gunzip")"
done
echo "size: archive against gzip -6 (each file compressed alone, as in the archive)"
echo "MB/s: input bytes per second of processor time, best of $rounds"
echo
"$build/bin/lha_bench" "$work/text" "$work/binaries" "$work/compressed"
