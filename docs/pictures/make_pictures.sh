#!/bin/sh
# Re-makes the pictures of README.md in docs/pictures: the rose and the
# wizard as colour screens with the default options, and a gallery of four
# photographs, each a sheet of the source beside its screens with the
# default dither, Atkinson's and the ordered one. Every picture comes from
# ImageMagick's built-in pictures.
# Usage: docs/pictures/make_pictures.sh [MORVANE]   (from the repository)
set -eu
morvane=$(realpath "${1:-build/morvane}")
out=$(realpath docs/pictures)
if command -v magick >/dev/null 2>&1; then
  convert="magick"
  montage="magick montage"
else
  convert="convert-im6.q16"
  montage="montage-im6.q16"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"

# The README's two screens, with the commands it shows.
$convert rose: -resize 400x300 rose.jpg
$convert wizard: -crop 480x360+0+20 +repage wizard.png
"$morvane" --colour rose.jpg wizard.png
"$morvane" --to-png rose.scr wizard.scr
cp rose.scr.png wizard.scr.png "$out/"

# The gallery's photographs.
mkdir gallery
cd gallery
$convert rose: -resize 400x300 rose.png
$convert granite: -resize 256x256 granite.png
$convert rose: -filter Lanczos -resize 800x526 -colorspace Gray \
  -type TrueColor grey-rose.png
$convert -seed 11 -size 900x600 plasma:fractal -blur 0x6 -modulate 100,70 \
  landscape.png
for dither in floyd-steinberg atkinson ordered; do
  mkdir "$dither"
  for photo in rose granite grey-rose landscape; do
    cp "$photo.png" "$dither/"
  done
  (cd "$dither" && "$morvane" --colour --dither="$dither" ./*.png &&
    "$morvane" --to-png ./*.scr)
done
for photo in rose granite grey-rose landscape; do
  # The source as the screen takes it: fitted into 256 x 192.
  $convert "$photo.png" -resize 256x192 -background black -gravity center \
    -extent 256x192 "$photo-source.png"
  $montage -font DejaVu-Sans -pointsize 12 \
    -label source "$photo-source.png" \
    -label default "floyd-steinberg/$photo.scr.png" \
    -label atkinson "atkinson/$photo.scr.png" \
    -label ordered "ordered/$photo.scr.png" \
    -tile 4x1 -geometry +4+4 "$out/gallery-$photo.png"
done
