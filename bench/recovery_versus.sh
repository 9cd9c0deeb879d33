#!/usr/bin/env bash
# Times two builds of cleavix-cli side by side, each run of one followed by
# the same run of the other, so that the load of a shared machine falls on
# both alike: the plain split and split --recovery of the same source, the
# median wall time of each and the recovery split's ratio to the plain one.
#
#   bench/recovery_versus.sh OLD_CLI NEW_CLI [SIZE_BYTES] [PIECE_BYTES] [PERCENT] [ROUNDS]
#
# Defaults: 300 MB, pieces of 1,440,000 bytes, 10 %, 7 rounds. CPUS=0-3 runs
# every command under taskset -c 0-3. The work folder is $TMPDIR (or /tmp);
# it needs about twice SIZE_BYTES free and a little more.
set -euo pipefail
old=$(realpath "$1")
new=$(realpath "$2")
size=${3:-300000000}
piece=${4:-1440000}
percent=${5:-10}
rounds=${6:-7}
pin=()
[ -n "${CPUS:-}" ] && pin=(taskset -c "$CPUS")

work=$(mktemp -d "${TMPDIR:-/tmp}/cleavix-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
head -c "$size" /dev/urandom >"$work/source.bin"
mkdir -p -m 0700 "$work/config" "$work/config/cleavix"
printf '0desu 0desu 1desu 1desu nothing /media/floppy/' >"$work/config/cleavix/cleavixset"
export XDG_CONFIG_HOME=$work/config

# run NAME CLI [OPTIONS...]: one split in a fresh folder; appends its wall
# seconds to $work/NAME.
run() {
    local name=$1 cli=$2
    shift 2
    rm -rf "$work/run" && mkdir "$work/run" && ln "$work/source.bin" "$work/run/source.bin"
    sync
    local start end
    start=$(date +%s.%N)
    (cd "$work/run" && "${pin[@]}" "$cli" split --quiet --size "${piece}B" "$@" source.bin >/dev/null)
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l >>"$work/$name"
}

median() { sort -g "$work/$1" | awk '{v[NR] = $1} END {printf "%.3f", v[int((NR + 1) / 2)]}'; }

for _ in $(seq "$rounds"); do
    run old-plain "$old"
    run new-plain "$new"
    run old-recovery "$old" --recovery "$percent%"
    run new-recovery "$new" --recovery "$percent%"
done
echo "$size bytes in pieces of $piece, $percent %, ${CPUS:-all $(nproc)} cores, median of $rounds"
for which in old new; do
    plain=$(median "$which-plain")
    recovery=$(median "$which-recovery")
    printf '%s: split %s s, split --recovery %s s, %.2fx\n' "$which" "$plain" "$recovery" \
        "$(echo "$recovery / $plain" | bc -l)"
done
