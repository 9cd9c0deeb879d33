# bash completion for cleavix-lha: its commands, the options of a, and the
# archive and the files that follow.

_cleavix_lha() {
    local cur prev words cword
    _init_completion || return

    if ((cword == 1)); then
        COMPREPLY=($(compgen -W "a x e l v t d p --help -h --version" -- "$cur"))
        return
    fi
    if [[ ${words[1]} == a && $cur == -* ]]; then
        COMPREPLY=($(compgen -W "-r -lh5- -lh6- -lh7-" -- "$cur"))
        return
    fi
    # The first word after the command and its options is the archive.
    local i archive_at=0
    for ((i = 2; i < cword; i++)); do
        [[ ${words[i]} == -* ]] || { archive_at=$i; break; }
    done
    if ((archive_at == 0)); then
        _filedir '@(lzh|LZH|lha|LHA)'
    elif [[ ${words[1]} == [xe] ]]; then
        _filedir -d
    else
        _filedir
    fi
}
complete -F _cleavix_lha cleavix-lha
