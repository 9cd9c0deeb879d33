#!/usr/bin/env bash
# Installs the build tree under a staging folder and splits and joins with the
# installed cleavix-cli, the archive step included, so the installed archiver
# library and configuration must be found relative to the installed program.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/cleavix-test >/dev/null
root="$work/stage/opt/cleavix-test"
cli="$root/bin/cleavix-cli"

fail() { echo "FAIL: $*" >&2; exit 1; }

for f in bin/cleavix-cli lib/cleavix/libunlha32.so share/cleavix/cleavix.conf \
         share/applications/cleavix.desktop share/mime/packages/cleavix.xml \
         share/icons/hicolor/48x48/apps/cleavix.png share/icons/hicolor/256x256/apps/cleavix.png \
         share/metainfo/net.example.morvane.cleavix.metainfo.xml share/man/man1/cleavix.1.gz \
         share/bash-completion/completions/cleavix-cli share/zsh/vendor-completions/_cleavix-cli \
         share/man/man1/cleavix-cli.1.gz share/locale/en/LC_MESSAGES/cleavix.mo; do
    [ -e "$root/$f" ] || fail "not installed: $f"
done
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/share/applications/cleavix.desktop" || fail "desktop entry"
fi

# A private settings folder, so the user's own settings play no part.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$work/a" "$work/b"
head -c 300000 /dev/urandom >"$work/a/one.bin"
seq 1 20000 >"$work/b/two.txt"
printf 'secret\n' >"$work/pw"

"$cli" split --quiet --size 100 --cipher keystream --password-file "$work/pw" \
    "$work/a/one.bin" "$work/b/two.txt" </dev/null \
    || fail "installed split"
[ -e "$work/a/info.set" ] || fail "no set file"
mkdir "$work/out"
mv "$work/a/info.set" "$work/a/data"* "$work/out/"
"$cli" join --quiet --delete --password-file "$work/pw" "$work/out/info.set" </dev/null \
    || fail "installed join"
cmp "$work/a/one.bin" "$work/out/one.bin" || fail "one.bin differs"
cmp "$work/b/two.txt" "$work/out/two.txt" || fail "two.txt differs"
[ ! -e "$work/out/data_lha.lzh" ] || fail "archive left after a whole extraction"

# The installed program finds its English catalog beside itself, for an
# English locale that need not be generated here as for CLEAVIX_LANG.
for language in CLEAVIX_LANG=en LANG=en_US.UTF-8; do
    said=$(env -u LC_ALL -u LANGUAGE "$language" "$cli" join --keep "$work/none/info.set" 2>&1 </dev/null) \
        && fail "a join of a missing set file succeeded"
    [[ "$said" == *"Cannot open the file."* ]] || fail "no English message with $language: $said"
done

# The installed desktop program opens the join dialog for a set file handed
# on its command line.
gui="$root/bin/cleavix"
if [ -x "$gui" ]; then
    "$cli" split --quiet --size 100 --no-batch "$work/b/two.txt" </dev/null || fail "split for the GUI"
    # A settings file, so that no start-up message about a missing one stands
    # in front: the launch waits until nothing modal is open.
    "$cli" settings --set floppyRoot=/media/floppy/ >/dev/null </dev/null || fail "settings for the GUI"
    CLEAVIX_LANG=ja QT_QPA_PLATFORM=offscreen "$gui" "$work/b/info.set" >"$work/windows.txt" 2>"$work/gui.err" </dev/null &
    pid=$!
    # The join dialog opens one second after start; ask for the windows once
    # a second until it shows, for a while on a busy machine.
    opened=no
    for _ in $(seq 1 30); do
        sleep 1
        kill -USR1 "$pid" 2>/dev/null || break
        sleep 0.2
        if grep -q '結合作業' "$work/windows.txt"; then opened=yes; break; fi
    done
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ "$opened" = yes ] || { cat "$work/gui.err" "$work/windows.txt" >&2; fail "join dialog did not open"; }
fi
echo "installed programs: ok"
