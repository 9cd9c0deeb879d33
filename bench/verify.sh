#!/usr/bin/env bash
# Times cleavix-cli verify of a plain set against sha256sum -c of the same
# pieces from its checksum file, and, given a second build, that build's
# verify in the same rounds, the three taking turns so that the machine's
# other work falls on each alike. Prints the best wall and processor times,
# the ratios and the peak memory.
#
#   bench/verify.sh [BUILD_DIR] [SIZE_BYTES] [PIECE_KB] [ROUNDS] [BASELINE_BUILD_DIR]
#
# Defaults: build/, 1 GB, pieces of 100 MB, best of 3 rounds, no baseline.
# 1 GB in pieces of 10 KB is a set of 100,000 pieces. The work folder is
# $TMPDIR (or /tmp); it needs about twice SIZE_BYTES free.
set -euo pipefail
# shellcheck source=bench/job_setup.sh
source "$(dirname "$0")/job_setup.sh"
baseline=""
if [ -n "${5:-}" ]; then
    baseline=$(cd "$5" && pwd)/bin/cleavix-cli
    [ -x "$baseline" ] || { echo "no $baseline; build first" >&2; exit 1; }
fi

set_dir=$work/set && mkdir "$set_dir"
ln "$src" "$set_dir/source.bin"
"$cli" split --quiet --no-batch --size "$piece_kb" "$set_dir/source.bin"
rm "$set_dir/source.bin" "$src"

declare -A best best_cpu peak
lower() { [ -z "$2" ] || awk "BEGIN{exit !($1 < $2)}"; }
measure() {  # name command...
    local name=$1 elapsed peak_kb user sys cpu
    shift
    /usr/bin/time -f '%e %M %U %S' -o "$work/time" "$@" >/dev/null 2>"$work/stderr" ||
        { cat "$work/stderr" >&2; exit 1; }
    read -r elapsed peak_kb user sys <"$work/time"
    cpu=$(awk "BEGIN{print $user + $sys}")
    lower "$elapsed" "${best[$name]:-}" && best[$name]=$elapsed
    lower "$cpu" "${best_cpu[$name]:-}" && best_cpu[$name]=$cpu
    peak[$name]=$peak_kb
}

cd "$set_dir"
runs=(sha256sum verify)
[ -n "$baseline" ] && runs+=(baseline)
for ((r = 1; r <= rounds; r++)); do
    measure sha256sum sha256sum --quiet -c info.sha256
    measure verify "$cli" verify info.set
    [ -z "$baseline" ] || measure baseline "$baseline" verify info.set
done

ratio() { awk "BEGIN{printf \"%.2f\", $1 / $2}"; }
mib() { awk "BEGIN{printf \"%.1f\", $1 / 1024}"; }
pieces=$(grep -vc '^#' info.sha256)
echo "file $size bytes, $pieces pieces of ${piece_kb} KB, best of $rounds rounds"
printf '%-10s %8s %8s %10s %12s\n' run wall-s cpu-s "peak MiB" "wall / sum"
for k in "${runs[@]}"; do
    printf '%-10s %8s %8s %10s %12s\n' "$k" "${best[$k]}" "${best_cpu[$k]}" \
        "$(mib "${peak[$k]}")" "$(ratio "${best[$k]}" "${best[sha256sum]}")"
done
[ -z "$baseline" ] || echo "verify / baseline: $(ratio "${best[verify]}" "${best[baseline]}")"
