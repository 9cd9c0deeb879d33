#!/usr/bin/env bash
# Times cleavix-cli's plain and encrypted split (with its checksum file, and
# without it: --no-checksum) and join (verifying the pieces against that
# file, and without one) of one large file against split -b and cat on the
# same file in the same run, and prints the ratios and each program's peak
# memory. The encrypted runs are the keystream's; beside them the split into
# an age stream, with the checksum file, at age's work factor (18) and at 10,
# whose scrypt is next to nothing: its memory is the split's own, and the
# difference of the two is the one scrypt's time; and each age set joined,
# deciphered with the password, beside the plain verified join: at 10 the
# join's time against the plain join's, and its memory, are the join's own.
# 200 MB in pieces of 10 KB gives the join of 20,000 pieces.
#
#   bench/split_join.sh [BUILD_DIR] [SIZE_BYTES] [PIECE_KB] [ROUNDS]
#
# Defaults: build/, 1 GB, pieces of 100 MB, best of 3 rounds. The work folder
# is $TMPDIR (or /tmp); it needs about three times SIZE_BYTES free. Run it
# under `taskset -c 0` for the targets of one processor: the split and join
# without a checksum file against split -b and cat there, where no crew can
# spread the work.
set -euo pipefail
# shellcheck source=bench/job_setup.sh
source "$(dirname "$0")/job_setup.sh"

# Runs a command under /usr/bin/time; leaves wall seconds, CPU seconds
# (user + system) and peak KB in $elapsed, $cpu and $peak_kb.
measure() {
    sync
    /usr/bin/time -f '%e %M %U %S' -o "$work/time" "$@" >/dev/null 2>"$work/stderr" ||
        { cat "$work/stderr" >&2; exit 1; }
    local user sys
    read -r elapsed peak_kb user sys <"$work/time"
    cpu=$(awk "BEGIN{print $user + $sys}")
}

# The best of the rounds for each run: wall time is what the targets name;
# CPU time moves less when the machine is busy with other work.
declare -A best best_cpu peak
lower() { [ -z "$2" ] || awk "BEGIN{exit !($1 < $2)}"; }
record() {  # name
    lower "$elapsed" "${best[$1]:-}" && best[$1]=$elapsed
    lower "$cpu" "${best_cpu[$1]:-}" && best_cpu[$1]=$cpu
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
        pw=() cipher=()
        [ "$mode" = encrypted ] && pw=(--password-file "$work/password") cipher=(--cipher keystream)
        d=$work/$mode-nosum && mkdir "$d"
        ln "$src" "$d/source.bin"
        measure "$cli" split --quiet --no-batch --no-checksum --size "$piece_kb" "${pw[@]}" \
            "${cipher[@]}" "$d/source.bin"
        record "split_${mode}_nosum"
        rm "$d/source.bin"
        # The same join with nothing to verify against.
        measure "$cli" join --quiet --keep "${pw[@]}" "$d/info.set"
        record "join_${mode}_nosum"
        rm -rf "$d"

        d=$work/$mode && mkdir "$d"
        ln "$src" "$d/source.bin"
        measure "$cli" split --quiet --no-batch --size "$piece_kb" "${pw[@]}" "${cipher[@]}" \
            "$d/source.bin"
        record "split_$mode"
        rm "$d/source.bin"  # the join creates it anew
        measure "$cli" join --quiet --keep "${pw[@]}" "$d/info.set"
        record "join_$mode"
        cmp -s "$src" "$d/source.bin" || { echo "$mode join result differs" >&2; exit 1; }
        rm -rf "$d"
    done

    # The age stream, beside the plain split with its checksum file.
    for factor in 18 10; do
        d=$work/age$factor && mkdir "$d"
        ln "$src" "$d/source.bin"
        measure "$cli" split --quiet --no-batch --size "$piece_kb" --password-file \
            "$work/password" --work-factor "$factor" "$d/source.bin"
        record "split_age$factor"
        rm "$d/source.bin"
        measure "$cli" join --quiet --keep --password-file "$work/password" "$d/info.set"
        record "join_age$factor"
        cmp -s "$src" "$d/source.bin" || { echo "age join result differs" >&2; exit 1; }
        rm -rf "$d"
    done
done

ratio() { awk "BEGIN{printf \"%.2f\", $1 / $2}"; }
verdict() { awk "BEGIN{print ($1 <= $2) ? \"ok\" : \"OVER\"}"; }
mib() { awk "BEGIN{printf \"%.1f\", $1 / 1024}"; }

echo "file $size bytes, pieces of ${piece_kb} KB, best of $rounds rounds"
printf '%-18s %8s %8s %10s\n' run wall-s cpu-s "peak MiB"
for k in split_b cat split_plain split_plain_nosum join_plain join_plain_nosum split_encrypted \
    split_encrypted_nosum join_encrypted join_encrypted_nosum split_age18 split_age10 \
    join_age18 join_age10; do
    printf '%-18s %8s %8s %10s\n' "$k" "${best[$k]}" "${best_cpu[$k]}" "$(mib "${peak[$k]}")"
done
echo
printf '%-26s %6s %6s\n' ratio wall cpu
compare() {  # label run base target
    local w c
    w=$(ratio "${best[$2]}" "${best[$3]}")
    c=$(ratio "${best_cpu[$2]}" "${best_cpu[$3]}")
    printf '%-26s %6s %6s  (target <= %s: %s)\n' "$1" "$w" "$c" "$4" "$(verdict "$w" "$4")"
}
# What a checksum costs, for the record: both sides now run side by side,
# so the hashed job pays SHA-256 on top of a copy that takes little else.
show() {  # label run base
    printf '%-26s %6s %6s  (no target)\n' "$1" "$(ratio "${best[$2]}" "${best[$3]}")" \
        "$(ratio "${best_cpu[$2]}" "${best_cpu[$3]}")"
}
compare "plain split / split -b" split_plain split_b 0.8
compare "encrypted split / split -b" split_encrypted split_b 0.8
show "plain / --no-checksum" split_plain split_plain_nosum
show "encrypted / --no-checksum" split_encrypted split_encrypted_nosum
compare "plain join / cat" join_plain cat 1.0
show "plain join / no checksum" join_plain join_plain_nosum
# Without a checksum file the bytes are only moved, side by side where
# there are processors to spare; on one the copy alone is left.
if [ "$(nproc)" -gt 1 ]; then
    compare "--no-checksum / split -b" split_plain_nosum split_b 0.6
else
    compare "--no-checksum / split -b" split_plain_nosum split_b 1.2
    compare "no-checksum join / cat" join_plain_nosum cat 1.1
fi
compare "no checksum / verified join" join_plain_nosum join_plain 1.0
show "encrypted join / no checksum" join_encrypted join_encrypted_nosum
compare "encrypted / plain split" split_encrypted split_plain 1.3
compare "encrypted / plain join" join_encrypted join_plain 1.3
compare "age (factor 10) / plain split" split_age10 split_plain 1.2
scrypt=$(awk "BEGIN{printf \"%.2f\", ${best[split_age18]} - ${best[split_age10]}}")
echo "age (factor 18) / plain split $(ratio "${best[split_age18]}" "${best[split_plain]}")" \
    "  (one scrypt at 18: ${scrypt} s of it)"
# The age join at 10 against the plain verified join: at 18 the same plus
# one scrypt, which the target allows beside the 1.2.
compare "age join (factor 10) / plain" join_age10 join_plain 1.2
scrypt=$(awk "BEGIN{printf \"%.2f\", ${best[join_age18]} - ${best[join_age10]}}")
echo "age join (factor 18) / plain $(ratio "${best[join_age18]}" "${best[join_plain]}")" \
    "  (one scrypt at 18: ${scrypt} s of it)"
for k in split_plain split_plain_nosum join_plain join_plain_nosum split_encrypted \
    split_encrypted_nosum join_encrypted join_encrypted_nosum split_age18 split_age10 \
    join_age18 join_age10; do
    m=$(mib "${peak[$k]}")
    if [ "$k" = split_encrypted ] || [ "$k" = join_encrypted ]; then
        # The password check's Argon2id holds 64 MiB for a moment; that is
        # the password hash's own, beside the copy's.
        echo "peak memory $k ${m} MiB  (with the password hash's 64 MiB: target < 80:" \
            "$(verdict "$m" 79.99))"
    elif [ "$k" = split_age18 ] || [ "$k" = join_age18 ]; then
        echo "peak memory $k ${m} MiB  (scrypt's own 256 MiB at factor 18)"
    else
        echo "peak memory $k ${m} MiB  (target < 16: $(verdict "$m" 15.99))"
    fi
done
