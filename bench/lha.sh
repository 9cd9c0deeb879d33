#!/usr/bin/env bash
# Compares our LHA archiver with gzip -6 (size, compression and extraction
# speed) and with lhasa (extraction speed) on the same inputs in one run:
# text (licences and manual pages), programs from /usr/bin, and data that is
# already compressed. Then, on one mixed set of about 30 MB in 404 files,
# the wall time of a threaded add on four processors against gzip -6, the
# sizes of each window, its extraction against zstd -dc, and the split's archive step (one add per file
# through libunlha32) against one cleavix-lha add of the same files followed
# by the split. Last, lha_bench times the codec alone, in memory.
#
#   bench/lha.sh [BUILD_DIR] [ROUNDS]     (defaults: build/, best of 3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
rounds=${2:-3}
tool=$build/bin/cleavix-lha
cli=$build/bin/cleavix-cli
for p in "$tool" "$cli" "$build/bin/lha_bench"; do
    [ -x "$p" ] || { echo "no $p; build first" >&2; exit 1; }
done
command -v lhasa >/dev/null || { echo "needs lhasa" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }
command -v taskset >/dev/null || { echo "needs taskset (util-linux)" >&2; exit 1; }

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

# Our add runs on one processor in the first table (taskset -c 0, so one
# thread), as every other program there is single-threaded; extraction
# writes into a fresh folder each time.
source "$root/bench/timing.sh"
before_each_run() { rm -rf "$work/out" && mkdir "$work/out"; }

printf '%-11s %8s | %10s %10s %6s | %8s %8s | %8s %8s %8s\n' corpus "MB in" "lzh bytes" "gz bytes" \
    "size" "a MB/s" "gz MB/s" "e MB/s" "lhasa" "gunzip"
for corpus in text binaries compressed; do
    dir=$work/$corpus
    files=("$dir"/*)
    bytes=$(cat "${files[@]}" | wc -c)
    rm -f "$work/$corpus.lzh"
    t_ours=$(best_of taskset -c 0 sh -c "rm -f '$work/$corpus.lzh' && '$tool' a '$work/$corpus.lzh' $dir/*")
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

# The mixed set: documentation text, shared libraries and gzip files, as a
# user's collection of files to split would hold them.
mixed=$work/mixed
mkdir -p "$mixed"
copy_numbered() {  # FOLDER PREFIX: copies the files named on standard input
    local i=0 f
    while read -r f; do i=$((i + 1)); cp "$f" "$1/$2$i-$(basename "$f")"; done
}
# (awk, not head, takes the first lines: it reads to the end, so no earlier
# stage of the pipe dies of a closed pipe)
find /usr/share/doc -type f ! -name '*.gz' -size +2k 2>/dev/null | sort | awk 'NR <= 200' |
    copy_numbered "$mixed" t
find /usr/lib -name '*.so*' -type f -size +50k -size -800k 2>/dev/null | sort |
    awk 'NR % 3 == 0 && NR <= 360' | copy_numbered "$mixed" l
find /usr/share -name '*.gz' -type f -size +4k 2>/dev/null | sort | awk 'NR % 5 == 0 && NR <= 420' |
    copy_numbered "$mixed" g
mixed_files=("$mixed"/*)
mixed_bytes=$(cat "${mixed_files[@]}" | wc -c)

echo
printf 'mixed set: %d files, %.1f MB\n' "${#mixed_files[@]}" "$(echo "$mixed_bytes / 1000000" | bc -l)"
gzip -6 -c "${mixed_files[@]}" > "$work/mixed.gz"
gz=$(stat -c %s "$work/mixed.gz")
printf '%-8s %10s %7s\n' method bytes "vs gz"
for m in -lh5- -lh6- -lh7-; do
    rm -f "$work/mixed$m.lzh"
    "$tool" a "$m" "$work/mixed$m.lzh" "${mixed_files[@]}" >/dev/null
    b=$(stat -c %s "$work/mixed$m.lzh")
    printf '%-8s %10d %+6.2f%%\n' "$m" "$b" "$(echo "($b - $gz) * 100 / $gz" | bc -l)"
done
printf '%-8s %10d\n' "gzip -6" "$gz"

t_gz=$(best_wall sh -c "gzip -6 -c $mixed/* > '$work/mixed.gz'")
for m in -lh5- -lh7-; do
    t=$(best_wall taskset -c 0-3 sh -c "rm -f '$work/m.lzh' && '$tool' a $m '$work/m.lzh' $mixed/*")
    printf 'add %s on 4 processors: %ss wall, gzip -6 %ss: %sx as fast\n' "$m" "$t" "$t_gz" \
        "$(ratio "$t_gz" "$t")"
done

# Extraction of many files against zstd -dc of the same files in one stream
# and against lhasa, each writing into a fresh folder with the file system
# synced before (so that no run pays for the last one's removal), the
# archive and stream read once before (warm cache): the mixed set, then a
# large set of about 3,500 files and 240 MB.
if command -v zstd >/dev/null; then
    large=$work/large
    mkdir -p "$large"
    find /usr/share/doc -type f ! -name '*.gz' -size +2k 2>/dev/null | sort | awk 'NR <= 1500' |
        copy_numbered "$large" t
    find /usr/lib -name '*.so*' -type f -size +50k -size -2M 2>/dev/null | sort |
        awk 'NR <= 500' | copy_numbered "$large" l
    find /usr/share -name '*.gz' -type f -size +4k 2>/dev/null | sort | awk 'NR <= 1494' |
        copy_numbered "$large" g
    before_each_run() { rm -rf "$work/out" && mkdir "$work/out" && sync; }
    for set in mixed large; do
        files=("$work/$set"/*)
        printf '%s set for extraction: %d files, %.1f MB\n' "$set" "${#files[@]}" \
            "$(cat "${files[@]}" | wc -c | awk '{print $1 / 1000000}')"
        rm -f "$work/e.lzh"
        "$tool" a "$work/e.lzh" "${files[@]}" >/dev/null
        zstd -q -3 -c "${files[@]}" > "$work/e.zst"
        cat "$work/e.lzh" "$work/e.zst" >/dev/null
        for cpus in 0 0-3; do
            t_e=$(best_wall taskset -c "$cpus" "$tool" e "$work/e.lzh" "$work/out")
            t_z=$(best_wall taskset -c "$cpus" sh -c "zstd -dc '$work/e.zst' > '$work/out/all'")
            t_l=$(best_wall taskset -c "$cpus" lhasa xqw="$work/out" "$work/e.lzh")
            printf 'e of the %s set on processors %s: %ss wall; zstd -dc %ss: %sx its time; lhasa %ss: %sx its time\n' \
                "$set" "$cpus" "$t_e" "$t_z" "$(ratio "$t_e" "$t_z")" "$t_l" "$(ratio "$t_e" "$t_l")"
        done
    done
    before_each_run() { rm -rf "$work/out" && mkdir "$work/out"; }
    rm -rf "$large"
fi

# The archive step: cleavix-cli split --compress, with settings of its own,
# against cleavix-lha a of the same files, then the split of that archive.
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME" "$work/lone"
step="rm -f '$mixed'/data[0-9]* '$mixed/info.set' '$mixed/info.sha256' && '$cli' split --size 100000 --compress --no-batch --quiet $mixed/*"
lone="rm -f '$mixed'/data[0-9]* '$mixed/info.set' '$mixed/info.sha256' '$work/lone/'* && '$tool' a '$work/lone/data_lha.lzh' $mixed/* &&
      '$cli' split --size 100000 --no-batch --quiet '$work/lone/data_lha.lzh'"
for cpus in 0 0-3; do
    t_step=$(best_wall taskset -c "$cpus" sh -c "$step")
    t_lone=$(best_wall taskset -c "$cpus" sh -c "$lone")
    printf 'archive step on processors %s: %ss wall, one add + split %ss: %sx\n' "$cpus" "$t_step" \
        "$t_lone" "$(ratio "$t_step" "$t_lone")"
done
rm -f "$mixed"/data[0-9]* "$mixed/info.set" "$mixed/info.sha256"

echo
"$build/bin/lha_bench" "$work/text" "$work/binaries" "$work/compressed"
