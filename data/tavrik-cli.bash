# bash completion for tavrik-cli: its commands, each command's options, and
# files of the kind each command reads.

_tavrik_cli_files() {  # the pattern of the names to offer, and folders to go into
    local IFS=$'\n'
    if [[ $1 == "*" ]]; then
        COMPREPLY=($(compgen -f -- "$cur"))
    else
        COMPREPLY=($(compgen -o plusdirs -f -X "!$1" -- "$cur"))
    fi
}

_tavrik_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    if ((COMP_CWORD == 1)); then
        COMPREPLY=($(compgen -W "image text check preview prepare --help --version" -- "$cur"))
        return
    fi
    local command=${COMP_WORDS[1]} options
    case $prev in
    -o | --output | --depfile) _tavrik_cli_files "*"; return ;;
    --format) COMPREPLY=($(compgen -W "hex bin c" -- "$cur")); return ;;
    --dither) COMPREPLY=($(compgen -W "floyd-steinberg atkinson ordered" -- "$cur")); return ;;
    --from) [[ $command == preview ]] && _tavrik_cli_files "*.@(bmp|txt)"; return ;;
    --scale | --batch | --threshold) return ;;
    esac
    case $command in
    image) options="-o --format --depfile --as-is" ;;
    text) options="-o --format --depfile --strict --transliterate" ;;
    check) options="" ;;
    preview) options="-o --scale --batch --from" ;;
    prepare) options="-o --fit --fill --stretch --threshold --dither --invert" ;;
    *) return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case $command in
    image) _tavrik_cli_files "*.bmp" ;;
    text) _tavrik_cli_files "*.txt" ;;
    check | preview) _tavrik_cli_files "*.hex" ;;
    prepare) _tavrik_cli_files "*.@(png|PNG|jpg|JPG|jpeg|JPEG|gif|GIF|webp|WEBP|tif|TIF|tiff|TIFF|bmp|BMP)" ;;
    esac
}

shopt -s extglob
complete -o filenames -F _tavrik_cli tavrik-cli  # names with spaces are quoted, folders end in /
