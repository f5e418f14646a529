#!/usr/bin/env bash
# The picture modes measured whole, side by side in one run:
#  - a 4000 x 3000 JPEG and PNG made into a colour screen, against
#    ImageMagick fitting the same picture into 256 x 192 on black and
#    remapping it to the Spectrum's 15 colours with Floyd-Steinberg into a
#    PNG (goals: 0.3x for the JPEG, 0.6x for the PNG); the median of RUNS
#    runs of each, taken in turns;
#  - the peak memory of the JPEG's conversion (goal: at most 64 MiB);
#  - 1,000 colour conversions of 256 x 192 PNGs in one run, against the
#    durable-write floor of 1,000 screen files (goal: 1.5x).
#   bench/picture_conversion.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-7}
. bench/batch_common.sh
batch_setup "$build"

# A photograph's detail: plasma noise, blurred a little, with a hard edge.
"$imagemagick" -size 4000x3000 -seed 1 plasma:fractal -blur 0x1 \
  -fill white -draw 'rectangle 100,100 900,400' "$work/picture.ppm"
"$imagemagick" "$work/picture.ppm" -quality 90 "$work/photo.jpg"
"$imagemagick" "$work/picture.ppm" "$work/photo.png"
# The 15 colours, for ImageMagick's remap.
colours=()
for bright in C0 FF; do
  for number in 0 1 2 3 4 5 6 7; do
    [[ $bright == FF && $number == 0 ]] && continue
    r=00 g=00 b=00
    ((number & 2)) && r=$bright
    ((number & 4)) && g=$bright
    ((number & 1)) && b=$bright
    colours+=("xc:#$r$g$b")
  done
done
"$imagemagick" "${colours[@]}" +append "$work/palette.png"

now() { date +%s%N; }
# Milliseconds a command takes, its output thrown away.
took() {
  local start end
  start=$(now)
  "$@" >/dev/null 2>&1
  end=$(now)
  echo $(((end - start) / 1000000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
peak() {  # the peak resident memory of a command, in MiB
  /usr/bin/time -v "$@" 2>&1 >/dev/null |
    sed -n 's/.*Maximum resident set size (kbytes): //p' |
    awk '{ printf "%.1f", $1 / 1024 }'
}

echo "4000 x 3000 to a colour screen, median of $runs runs each:"
for file in photo.jpg photo.png; do
  cp "$work/$file" "$work/m-$file"
  morvane_times=() magick_times=() hinted_times=()
  for ((i = 0; i < runs; i++)); do
    morvane_times+=("$(took "$binary" --quiet --colour "$work/m-$file")")
    magick_times+=("$(took "$imagemagick" "$work/$file" -resize 256x192 \
      -background black -gravity center -extent 256x192 \
      -dither FloydSteinberg -remap "$work/palette.png" "$work/magick.png")")
    if [[ $file == *.jpg ]]; then
      hinted_times+=("$(took "$imagemagick" -define jpeg:size=512x384 "$work/$file" \
        -resize 256x192 -background black -gravity center -extent 256x192 \
        -dither FloydSteinberg -remap "$work/palette.png" "$work/magick.png")")
    fi
  done
  m=$(printf '%s\n' "${morvane_times[@]}" | median)
  k=$(printf '%s\n' "${magick_times[@]}" | median)
  goal=$([[ $file == *.jpg ]] && echo 0.3 || echo 0.6)
  echo "  $file ($(stat -c %s "$work/$file") bytes): Morvane $m ms," \
    "ImageMagick $k ms: $(awk -v m="$m" -v k="$k" 'BEGIN { printf "%.2f", m / k }')x" \
    "(goal $goal x)"
  if ((${#hinted_times[@]})); then
    h=$(printf '%s\n' "${hinted_times[@]}" | median)
    echo "    ImageMagick told the size wanted (-define jpeg:size=512x384):" \
      "$h ms: $(awk -v m="$m" -v h="$h" 'BEGIN { printf "%.2f", m / h }')x"
  fi
done
[[ $(stat -c %s "$work/m-photo.scr") -eq 6912 ]] || { echo "no screen" >&2; exit 1; }

echo "peak memory of the JPEG's conversion: $(peak "$binary" --quiet --colour \
  "$work/m-photo.jpg") MiB (goal at most 64 MiB);" \
  "the PNG's: $(peak "$binary" --quiet --colour "$work/m-photo.png") MiB"

# 1,000 pictures of the screen's size, each its own file, as a batch has
# them: a photograph's noise (a 250 KB PNG that costs its decoding) and a
# drawing in few colours (a small paletted PNG).
count=1000
"$imagemagick" "$work/picture.ppm" -resize 256x192! "$work/photo-small.png"
"$imagemagick" logo: -resize 256x192! -colors 16 "$work/drawing-small.png"
mkdir "$work/floor"
failed=0
for kind in photo drawing; do
  mkdir "$work/$kind"
  for ((i = 0; i < count; i++)); do
    cp "$work/$kind-small.png" "$work/$kind/picture-$i.png"
  done
  sync
  batch_times=() floor_times=()
  for ((i = 0; i < 3; i++)); do
    batch_times+=("$(took "$binary" --quiet --colour "$work/$kind"/picture-*.png)")
    floor_times+=("$(took "$floor" "$work/floor" "$count")")
  done
  converted=$(find "$work/$kind" -name '*.scr' -size 6912c | wc -l)
  b=$(printf '%s\n' "${batch_times[@]}" | median)
  f=$(printf '%s\n' "${floor_times[@]}" | median)
  echo "$converted colour conversions of 256 x 192 PNGs ($kind," \
    "$(stat -c %s "$work/$kind-small.png") bytes each) in one run: $b ms;" \
    "the durable-write floor of $count files: $f ms:" \
    "$(awk -v b="$b" -v f="$f" 'BEGIN { printf "%.2f", b / f }')x (goal 1.5x)"
  [[ $converted -eq $count ]] || failed=1
done
exit $failed
