# bash completion for fennick
_fennick() {
  local cur prev words cword
  _init_completion || return

  local command="" i
  for ((i = 1; i < cword; i++)); do
    case "${words[i]}" in
      render | import | compress) command="${words[i]}"; break ;;
    esac
  done

  case "$prev" in
    --audio) COMPREPLY=($(compgen -W 'default none jack' -- "$cur")); return ;;
    --keys) COMPREPLY=($(compgen -W 'qwertz qwerty' -- "$cur")); return ;;
    --format) COMPREPLY=($(compgen -W 'wav flac' -- "$cur")); return ;;
    --audio-log | --opl-script) _filedir; return ;;
    --stems) _filedir -d; return ;;
    --instruments) _filedir fnk; return ;;
    --buffer-ms | --midi | --rate | --seconds | --frames | --loops | --fade | --gain | --mute | --tail | --title)
      return ;;
  esac

  case "$command" in
    render)
      if [[ "$cur" == -* ]]; then
        COMPREPLY=($(compgen -W '--rate --seconds --frames --loops --fade --gain --stems --mute
          --opl-script --format --tail --title --help' -- "$cur"))
      else
        _filedir '@(fnk|wav|flac|vgm)'
      fi ;;
    import)
      if [[ "$cur" == -* ]]; then
        COMPREPLY=($(compgen -W '--instruments --help' -- "$cur"))
      else
        _filedir '@(mod|fnk)'
      fi ;;
    compress)
      if [[ "$cur" == -* ]]; then
        COMPREPLY=($(compgen -W '--mute --help' -- "$cur"))
      else
        _filedir
      fi ;;
    *)
      if [[ "$cur" == -* ]]; then
        COMPREPLY=($(compgen -W '--recover --audio --buffer-ms --audio-log --keys --midi
          --list-audio --list-midi --version --help' -- "$cur"))
      else
        COMPREPLY=($(compgen -W 'render import compress' -- "$cur"))
        _filedir fnk
      fi ;;
  esac
} && complete -F _fennick fennick
