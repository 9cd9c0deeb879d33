# bash completion for cleavix-cli: its commands, the options of each, the
# media that --media names and the fields of settings --set.
# An option that a command gains goes into that command's list below.

_cleavix_cli() {
    local cur prev words cword split
    _init_completion -s || return

    local commands="split join verify settings --help -h --version"
    local split_options="--size --media --password-file --ask-password --cipher --work-factor
        --scramble --floppy
        --output-dir --name --batch --no-batch --quiet --compress --no-compress
        --no-checksum --script --recovery --parts --verbose --json -s -m -o -q -v -r --help -h"
    local join_options="--password-file --ask-password --output-dir --delete --keep --quiet
        --stdout --from-media --verify-first --keep-encrypted --verbose --json -o -d -k -q -v --help -h"
    local verify_options="--password-file --ask-password --json --help -h"
    local settings_options="--set"
    local media="fd zip superdisk mo230 mo540 cd640 cdr700 sm16 sm32 clik40 sm64 hifd200
        fat32 dvd dvd-dl bd bd-dl mail10 mail25"
    local switch_fields="guideNotices errorNotices compressAlways keyEnabled"
    local other_fields="settingsKey floppyRoot recoveryVolumes"

    if ((cword == 1)); then
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        return
    fi
    local command=${words[1]}

    case $prev in
        --media | -m)
            COMPREPLY=($(compgen -W "$media" -- "$cur"))
            return
            ;;
        --password-file)
            _filedir
            return
            ;;
        --output-dir | -o)
            _filedir -d
            return
            ;;
        --floppy)
            # Only --floppy=DIR takes a folder; after a bare --floppy comes a FILE.
            if [[ $split ]]; then
                _filedir -d
                return
            fi
            ;;
        --cipher)
            COMPREPLY=($(compgen -W "age keystream" -- "$cur"))
            return
            ;;
        --size | -s | --parts | --scramble | --name | --recovery | -r | --work-factor)
            return
            ;;
        --set)
            if [[ $command == settings ]]; then
                if [[ $cur == *=* ]]; then
                    # Readline replaces only what follows the '='.
                    local field=${cur%%=*} value=${cur#*=}
                    case " $switch_fields " in
                        *" $field "*) COMPREPLY=($(compgen -W "on off 0desu 1desu" -- "$value")) ;;
                        *) [[ $field == floppyRoot ]] && _filedir -d ;;
                    esac
                else
                    COMPREPLY=($(compgen -W "$switch_fields $other_fields" -S = -- "$cur"))
                    compopt -o nospace
                fi
                return
            fi
            ;;
    esac

    local options
    case $command in
        split) options=$split_options ;;
        join) options=$join_options ;;
        verify) options=$verify_options ;;
        settings) options=$settings_options ;;
        *) return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        # --floppy=DIR wants the '=' typed next to it.
        [[ ${COMPREPLY[*]} == --floppy ]] && compopt -o nospace
        return
    fi
    case $command in
        split) _filedir ;;
        join | verify) _filedir '@(set|SET|bat|BAT|001)' ;;
    esac
}
complete -F _cleavix_cli cleavix-cli
