#!/usr/bin/env bash
# Decode time and peak memory of reading a 4000 x 3000 photograph-like
# picture as JPEG and as PNG, the way a colour conversion reads it (at the
# screen's size: the JPEG decodes at a quarter of its sides). The pictures
# are made with ImageMagick; times are the fastest and median of REPEATS
# decodes in one process, peak memory that of a process decoding once
# (/usr/bin/time -v), beside ImageMagick's own decode of the same file.
#   bench/picture_read.sh [PICTURE_READ_BINARY] [REPEATS]
set -euo pipefail
cd "$(dirname "$0")/.."
binary=${1:-build/bench/picture_read}
repeats=${2:-10}
[[ -x "$binary" ]] || { echo "no picture_read at $binary; build it first" >&2; exit 2; }

. bench/imagemagick.sh
imagemagick=$(imagemagick_convert) || exit 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A photograph's detail: plasma noise, blurred a little, with text-like edges.
"$imagemagick" -size 4000x3000 -seed 1 plasma:fractal -blur 0x1 \
  -fill white -draw 'rectangle 100,100 900,400' "$work/picture.ppm"
"$imagemagick" "$work/picture.ppm" -quality 90 "$work/photo.jpg"
"$imagemagick" "$work/picture.ppm" "$work/photo.png"

peak() {  # the peak resident memory of a command, in MiB
  /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p' |
    awk '{ printf "%.1f", $1 / 1024 }'
}
for file in "$work/photo.jpg" "$work/photo.png"; do
  echo "$(basename "$file") ($(stat -c %s "$file") bytes):"
  echo "  Morvane:     $("$binary" "$file" "$repeats" | sed 's/^[^:]*: //')," \
    "peak $(peak "$binary" "$file") MiB"
  start=$(date +%s.%N)
  magick_peak=$(peak "$imagemagick" "$file" -resize 256x192 "$work/out.png")
  end=$(date +%s.%N)
  echo "  ImageMagick: read and resize to 256 x 192 in" \
    "$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.0f", (e - s) * 1000 }') ms" \
    "(one run, whole process), peak $magick_peak MiB"
done
