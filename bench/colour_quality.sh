#!/bin/sh
# Makes the pictures of the colour quality benchmark with ImageMagick (its
# built-in pictures, 8-bit RGB gradients, flat greys and a grey photograph)
# in a temporary directory and runs bench/colour_quality on them.
# Usage: colour_quality.sh BUILD_DIR [GALLERY_DIR]
# With GALLERY_DIR, one PNG contact sheet per picture is written there: the
# fitted source beside every method's screen, to look at side by side.
set -eu
build=${1:-build}
gallery=${2:-}
program="$build/bench/colour_quality"

# ImageMagick by a name that is surely ImageMagick.
if command -v magick >/dev/null 2>&1; then
  convert_command="magick"
  montage_command="magick montage"
elif command -v convert-im6.q16 >/dev/null 2>&1; then
  convert_command="convert-im6.q16"
  montage_command="montage-im6.q16"
else
  echo "colour_quality.sh: ImageMagick (magick or convert-im6.q16) not found" >&2
  exit 1
fi
export COLOUR_QUALITY_CONVERT="$convert_command"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

make() { # KIND NAME ARGS...: the picture NAME from ImageMagick's ARGS
  kind=$1
  name=$2
  shift 2
  # shellcheck disable=SC2086 # the command may be two words
  $convert_command "$@" -depth 8 -type TrueColor "ppm:$work/$name.ppm"
  pictures="$pictures $kind/$name=$work/$name.ppm"
}
pictures=
make photo wizard wizard:
make photo rose rose:
make photo logo logo:
make photo granite granite:
make photo netscape netscape:
make photo plasma -seed 7 -size 640x480 plasma:fractal
# Photo-like: the rose scaled up smoothly, with fine grain, and a soft
# landscape of muted plasma.
make photo photo rose: -filter Lanczos -resize 800x526 -seed 3 \
  -attenuate 0.4 +noise Gaussian
make photo landscape -seed 11 -size 900x600 plasma:fractal -blur 0x6 \
  -modulate 100,70
make photo corners -size 256x192 xc: -sparse-color Bilinear \
  '0,0 red 255,0 yellow 0,191 blue 255,191 lime'
make grey-gradient radial -size 400x300 radial-gradient:white-black
# Smooth gradients at the screen's size, so that nothing is resampled.
make gradient red-blue -size 256x192 gradient:red-blue
make gradient yellow-navy -size 256x192 gradient:yellow-navy
make gradient orange-blue -size 320x240 gradient:'#FF8000-#0030C0'
make grey-gradient grey -size 256x192 gradient:white-black
make grey-gradient white-black-across -size 192x256 gradient:white-black \
  -rotate -90
make grey grey-50 -size 256x192 xc:'#808080'
make grey grey-25 -size 256x192 xc:'#404040'
make grey grey-75 -size 256x192 xc:'#C0C0C0'
make grey grey-photo rose: -filter Lanczos -resize 800x526 -seed 3 \
  -attenuate 0.4 +noise Gaussian -colorspace Gray
make grey grey-wizard wizard: -colorspace Gray

if [ -z "$gallery" ]; then
  # shellcheck disable=SC2086 # one word per picture
  "$program" "$work" $pictures
  exit 0
fi
mkdir -p "$gallery"
# shellcheck disable=SC2086 # one word per picture
COLOUR_QUALITY_GALLERY="$work" "$program" "$work" $pictures
for source in "$work"/*-0-source.ppm; do
  name=$(basename "$source" -0-source.ppm)
  set --
  for tile in "$work/$name"-[0-9]-*.ppm; do
    method=$(basename "$tile" .ppm)
    method=${method#"$name"-?-}
    set -- "$@" -label "$name $method" "$tile"
  done
  # shellcheck disable=SC2086 # the command may be two words
  $montage_command -font DejaVu-Sans -pointsize 12 "$@" -tile 4x2 \
    -geometry +4+4 "$gallery/$name.png"
done
echo "gallery: $gallery"
