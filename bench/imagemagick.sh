# Sourced by the benchmarks that call ImageMagick. `convert` on PATH may be
# another program of that name, so ImageMagick is called by its own names,
# and plain `convert` only when it says it is ImageMagick.
#   imagemagick=$(imagemagick_convert) || exit 2
imagemagick_convert() {
  if command -v convert-im6.q16 >/dev/null 2>&1; then
    echo convert-im6.q16
  elif command -v magick >/dev/null 2>&1; then
    echo magick
  else
    case "$(convert -version 2>/dev/null)" in
      "Version: ImageMagick"*) echo convert; return 0 ;;
    esac
    echo "ImageMagick is needed: convert-im6.q16, magick, or a convert that" \
      "is ImageMagick (scripts/deps test installs it)" >&2
    return 1
  fi
}
