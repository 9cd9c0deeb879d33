#!/usr/bin/env bash
# Asks bash's completion for cleavix-cli and cleavix-lha what it offers after
# a few command lines, and checks that it offers every command, option,
# medium and settings field that the built tool itself names (its --help
# and its refusals), and that the zsh completion names them too.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
cli=$(cd "$2" && pwd)/bin/cleavix-cli
completion=$source_dir/resources/completion
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A sanitizer build on a small machine makes the test programs alone: skipped
# there (77), run wherever the tool is built.
[ -x "$cli" ] || { echo "cleavix-cli is not built here"; exit 77; }
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

. /usr/share/bash-completion/bash_completion
. "$completion/cleavix-cli.bash"
. "$completion/cleavix-lha.bash"
# compopt speaks to readline, which is not there when the functions are
# called by hand.
compopt() { :; }

# The sorted answers for LINE, completing its last word (empty after a
# trailing space), its words split as readline splits them at '='.
offered() {
    local line=$1 function=$2
    COMP_LINE=$line
    COMP_POINT=${#line}
    local spaced=${line//=/ = }
    read -ra COMP_WORDS <<<"$spaced"
    [[ $line == *" " || $line == *= ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

# Every word of WANTED is among the answers for LINE.
offers_all() {
    local line=$1 wanted=$2 got word
    got=" $(offered "$line" _cleavix_cli) "
    for word in $wanted; do
        [[ $got == *" $word "* ]] || fail "'$line' does not offer $word (offers:$got)"
    done
}

mkdir -p "$work/folder/inner"
touch "$work/folder/file.txt" "$work/folder/info.set"
cd "$work/folder"

# Exact answers: LINE, the function, what it must offer.
while IFS='|' read -r line function expected; do
    got=$(offered "$line" "$function")
    [ "$got" = "$expected" ] || fail "'$line' offers '$got', not '$expected'"
done <<'CASES'
cleavix-cli sp|_cleavix_cli|split
cleavix-cli split --media d|_cleavix_cli|dvd dvd-dl
cleavix-cli split --media=cd|_cleavix_cli|cd640 cdr700
cleavix-cli join --veri|_cleavix_cli|--verify-first
cleavix-cli split -m d|_cleavix_cli|dvd dvd-dl
cleavix-cli join -o |_cleavix_cli|inner
cleavix-cli join --si|_cleavix_cli|
cleavix-cli verify --a|_cleavix_cli|--ask-password
cleavix-cli split --size |_cleavix_cli|
cleavix-cli split --output-dir |_cleavix_cli|inner
cleavix-cli join --quiet |_cleavix_cli|info.set inner
cleavix-cli settings --set gu|_cleavix_cli|guideNotices=
cleavix-cli settings --set keyEnabled=o|_cleavix_cli|off on
cleavix-cli settings --set=compressAlways=1|_cleavix_cli|1desu
cleavix-lha |_cleavix_lha|--help --version -h a d e l p t v x
cleavix-lha a -lh|_cleavix_lha|-lh5- -lh6- -lh7-
cleavix-lha x archive.lzh |_cleavix_lha|inner
CASES

# What the tool names: its commands and each command's options from the
# usage lines of --help, its media and fields from what it refuses.
usage=$("$cli" --help)
commands=$(sed -n 's/^  cleavix-cli \([a-z][a-z]*\).*/\1/p' <<<"$usage" | sort -u)
[ -n "$commands" ] || fail "no commands read from --help"
offers_all "cleavix-cli " "$commands"
all_options=""
for command in $commands; do
    # The command's usage line and the lines that continue it.
    options=$(awk -v c="$command" '
        /^  cleavix-cli / { inside = ($2 == c) }
        /^$/ { inside = 0 }
        inside' <<<"$usage" | grep -oE '(^|[[ |(])--?[a-zA-Z][-a-zA-Z0-9]*' | sed 's/^[[ |(]//' | sort -u)
    [ -n "$options" ] || fail "no options of $command read from --help"
    offers_all "cleavix-cli $command -" "$options"
    all_options+=" $options"
done
media=$("$cli" split --media none x 2>&1 | sed -n 's/.*one of: *//p' | head -n 1) || true
[ -n "$media" ] || fail "no media read from the tool's refusal"
[ "$(offered "cleavix-cli split --media " _cleavix_cli)" = "$(tr ' ' '\n' <<<"$media" | sort | tr '\n' ' ' | sed 's/ $//')" ] \
    || fail "the media offered are not the tool's: $media"
fields=$(XDG_CONFIG_HOME="$work/config" "$cli" settings --set none=1 2>&1 |
    sed -n 's/.*FIELD one of //p' | tr -d ',') || true
[ -n "$fields" ] || fail "no settings fields read from the tool's refusal"
offers_all "cleavix-cli settings --set " "$(sed 's/\([^ ]*\)/\1=/g' <<<"$fields")"

# The zsh completion names the same words and registers for its command.
for word in $commands $all_options $media $fields; do
    [[ $word == -h || $word == --help ]] && continue
    grep -qF -- "$word" "$completion/_cleavix-cli" || fail "the zsh completion lacks $word"
done
if command -v zsh >/dev/null; then
    for program in cleavix-cli cleavix-lha; do
        registered=$(zsh -f -c 'fpath=("$1" $fpath); autoload -U compinit; compinit -u -d "$2/zcompdump"
            print -r -- ${_comps[$3]}' zsh "$completion" "$work" "$program" 2>&1)
        [ "$registered" = "_$program" ] || fail "zsh registers '$registered' for $program"
    done
else
    fail "zsh is not installed"
fi

[ "$failures" = 0 ] || exit 1
echo "completion: ok"
