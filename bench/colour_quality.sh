#!/bin/sh
# Makes the pictures of the colour quality benchmark with ImageMagick's
# built-in pictures in a temporary directory (none of them is kept) and runs
# bench/colour_quality on them. Usage: colour_quality.sh BUILD_DIR
set -eu
build=${1:-build}
program="$build/bench/colour_quality"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

make() { # NAME ARGS...: the picture NAME from ImageMagick's ARGS
  name=$1
  shift
  convert "$@" -type TrueColor -depth 8 "ppm:$work/$name.ppm"
  set -- "$name=$work/$name.ppm"
  pictures="$pictures $1"
}
pictures=
make wizard wizard:
make rose rose:
make logo logo:
make granite granite:
make netscape netscape:
make plasma -seed 7 -size 640x480 plasma:fractal
make gradient -size 320x240 gradient:'#FF8000-#0030C0'
make corners -size 256x192 xc: -sparse-color Bilinear \
  '0,0 red 255,0 yellow 0,191 blue 255,191 lime'
make grey -size 400x300 radial-gradient:white-black
# Photo-like: the rose scaled up smoothly, with fine grain, and a soft
# landscape of muted plasma.
make photo rose: -filter Lanczos -resize 800x526 -seed 3 -attenuate 0.4 +noise Gaussian
make landscape -seed 11 -size 900x600 plasma:fractal -blur 0x6 -modulate 100,70
# shellcheck disable=SC2086 # one word per picture
"$program" "$work" $pictures
