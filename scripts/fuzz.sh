#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ and runs each for a bounded time.
# Any crash, hang (over 10 s for one input) or sanitizer report fails the run.
# The fuzzers run side by side when there are cores for both, each on one.
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 60)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="$root/build-fuzz"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCLEAVIX_BUILD_FUZZ=ON -DCLEAVIX_SANITIZE=ON -DCLEAVIX_BUILD_GUI=OFF -DCLEAVIX_WERROR=ON >/dev/null
cmake --build "$build" --target lha_reader_fuzz lha_decoder_fuzz

# Each fuzzer's working corpus lives in a temporary folder that goes on
# every way out: a finding, an interrupt or a failed build alike; so do the
# fuzzers still running.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/cleavix-fuzz-XXXXXX")
running=()
trap 'for p in "${running[@]}"; do kill "$p" 2>/dev/null || true; done; wait; rm -rf "$scratch"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Starts one fuzzer on a copy of its seeds; its last lines go to NAME.log.
start_fuzzer() {
    local target=$1 seeds=$2
    local corpus="$scratch/$target"
    mkdir "$corpus"
    cp "$seeds"/* "$corpus"/ 2>/dev/null || true
    echo "fuzzing $target for ${seconds}s"
    # pipefail makes a finding fail the pipeline, and so the fuzzer's job.
    (set -o pipefail; cd "$corpus" && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$build/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$corpus" 2>&1 | tail -n 25 >"$scratch/$target.log") &
    running+=($!)
}

# Waits for the fuzzers started so far and prints what each said; fails when
# any of them found something.
finish_fuzzers() {
    local failed=0 i
    for i in "${!running[@]}"; do
        wait "${running[i]}" || failed=1
    done
    running=()
    cat "$scratch"/*.log
    rm -f "$scratch"/*.log
    return "$failed"
}

side_by_side=$([ "$(nproc)" -ge 2 ] && echo 1 || echo 0)
# The archive reader, seeded with the committed archives of other tools.
start_fuzzer lha_reader_fuzz "$root/tests/lha/fixtures"
[ "$side_by_side" = 1 ] || finish_fuzzers
# Each decoder alone, seeded with the compressed entries of those archives.
mkdir "$scratch/seeds"
python3 "$root/lha/fuzz/decoder_seeds.py" "$scratch/seeds" "$root"/tests/lha/fixtures/*.lzh
start_fuzzer lha_decoder_fuzz "$scratch/seeds"
finish_fuzzers
