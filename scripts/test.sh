#!/usr/bin/env bash
# Checks the sources' layout, builds Cleavix with gcc (Release, warnings as
# errors) and runs every test; the fuzzers run for a bounded time; a clang
# build with AddressSanitizer and UndefinedBehaviorSanitizer runs the tests
# again, clang-tidy goes over the program's sources where there are cores
# enough for it, and the worker, dialog and tool tests run once more in a
# ThreadSanitizer build.
#
# On a machine of fewer than four cores (or with CLEAVIX_SMALL=1; 0 turns
# it off) the two sanitizer builds take only the test programs of the
# libraries and the workers, where memory and thread faults live; the
# dialogs and the black-box runs of the tool have run in the gcc build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# Each stage reports its wall time and the processor time of what it ran,
# which tells what the whole takes on a machine with fewer cores.
children_cpu() {  # seconds used by the finished children of this script
    awk -v tick="$(getconf CLK_TCK)" '{ printf "%d", ($16 + $17) / tick }' "/proc/$$/stat"
}
stage() {
    echo "== $1"
    SECONDS=0
    stage_cpu=$(children_cpu)
}
took() {
    echo "== $1: ${SECONDS}s, $(($(children_cpu) - stage_cpu))s of processor time"
}

. "$root/scripts/deps.sh"
stage "packages"
cleavix_install_deps "${cleavix_run_packages[@]}" "${cleavix_test_packages[@]}"
took "packages"
jobs=$(nproc)
small=${CLEAVIX_SMALL:-$([ "$jobs" -lt 4 ] && echo 1 || echo 0)}

stage "source layout"
"$root/scripts/lint.sh"
took "source layout"

stage "gcc release build, warnings as errors"
cmake -S "$root" -B "$root/build-test" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCLEAVIX_WERROR=ON >/dev/null
cmake --build "$root/build-test" -j "$jobs"
(cd "$root/build-test" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")
took "gcc release build"

if [ -x "$root/scripts/fuzz.sh" ]; then
    stage "fuzzing"
    "$root/scripts/fuzz.sh"
    took "fuzzing"
fi

# The real Qt widgets were tested in the gcc build; this one covers every
# library, the headless dialogs and the programs without them. A small
# machine builds the libraries' and the workers' test programs alone (and
# what they run); ctest then passes over the programs left unbuilt.
asan_targets=()
tsan_targets=(workers_tests workers_cli_tests ui_tests cli_tests cli_blackbox_tests)
if [ "$small" = 1 ]; then
    asan_targets=(--target common_tests platform_tests age_tests engine_tests lha_tests settings_tests
        workers_tests cli_tests)
    tsan_targets=(workers_tests cli_tests)
    echo "== $jobs cores: the sanitizer builds take the libraries' and the workers' tests"
fi
stage "clang sanitizer build (ASan + UBSan)"
cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCLEAVIX_WERROR=ON -DCLEAVIX_SANITIZE=ON -DCLEAVIX_BUILD_GUI=OFF >/dev/null
cmake --build "$root/build-asan" -j "$jobs" "${asan_targets[@]}"
(cd "$root/build-asan" && QT_QPA_PLATFORM=offscreen \
    UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs" -LE slow -E '_NOT_BUILT$')
took "clang sanitizer build"

# clang-tidy costs about as much processor time as a whole build: it runs
# where there are cores to spare for it (CLEAVIX_TIDY=1 or 0 decides
# otherwise), so a two-core machine keeps within its time.
if [ "${CLEAVIX_TIDY:-$([ "$jobs" -ge 8 ] && echo 1 || echo 0)}" = 1 ]; then
    stage "clang-tidy"
    "$root/scripts/lint.sh" "$root/build-asan"   # "all" adds the tests and benchmarks
    took "clang-tidy"
else
    echo "== clang-tidy left out on $jobs cores (CLEAVIX_TIDY=1 runs it)"
fi

# Only the programs whose jobs run on threads or in child processes, and
# what they need; no desktop program.
stage "gcc thread sanitizer build"
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCLEAVIX_WERROR=ON -DCLEAVIX_SANITIZE_THREADS=ON -DCLEAVIX_BUILD_GUI=OFF >/dev/null
cmake --build "$root/build-tsan" -j "$jobs" --target "${tsan_targets[@]}"
(cd "$root/build-tsan" && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --output-on-failure -j "$jobs" -L threads)
took "gcc thread sanitizer build"
