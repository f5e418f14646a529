#!/usr/bin/env bash
# The batch of 1,000 screens on the command line with the build's files
# against the same batch without them: the whole process's wall time (the
# best of RUNS runs), the time each screen's ZX0 compression adds, and the
# compressed sizes. The bitmaps are real pictures made monochrome by
# ImageMagick (its built-in pictures, dithered), so the streams are those of
# drawn screens; without ImageMagick, pixels of noise, the compressor's
# slowest and largest case.
#   bench/build_files_batch.sh [MORVANE_BINARY] [FILE_COUNT] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
binary=${1:-build/morvane}
count=${2:-1000}
runs=${3:-3}
[[ -x "$binary" ]] || { echo "no morvane binary at $binary; build it first" >&2; exit 2; }
binary=$(realpath "$binary")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

templates=()
. bench/imagemagick.sh
if imagemagick=$(imagemagick_convert 2>/dev/null); then
  for picture in wizard rose logo granite netscape; do
    "$imagemagick" "$picture:" -resize '256x192!' -monochrome "BMP3:$work/$picture.bmp"
    templates+=("$work/$picture.bmp")
  done
  kind="5 pictures made monochrome by ImageMagick"
else
  {
    printf 'BM\x3E\x18\x00\x00\x00\x00\x00\x00\x3E\x00\x00\x00'
    printf '\x28\x00\x00\x00\x00\x01\x00\x00\xC0\x00\x00\x00\x01\x00\x01\x00'
    printf '\x00\x00\x00\x00\x00\x18\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
    printf '\x02\x00\x00\x00\x02\x00\x00\x00'
    printf '\x00\x00\x00\x00\xFF\xFF\xFF\x00'
    head -c 6144 /dev/urandom
  } > "$work/noise.bmp"
  templates=("$work/noise.bmp")
  kind="noise (ImageMagick is not installed)"
fi
mkdir "$work/batch"
for ((i = 0; i < count; i++)); do
  cp "${templates[i % ${#templates[@]}]}" "$work/batch/picture-$i.bmp"
done
files=("$work"/batch/picture-*.bmp)

# The best wall time of `runs` runs of morvane with the given options, and
# the processor time (user and system) of that run: on a busy machine the
# processor time is the steadier figure.
best_time() {
  local best="" cpu=""
  for ((run = 0; run < runs; run++)); do
    local start end used
    start=$(date +%s.%N)
    if [[ -x /usr/bin/time ]]; then
      /usr/bin/time -f '%U %S' -o "$work/cpu.txt" "$binary" --quiet "$@" "${files[@]}"
      used=$(awk '{ printf "%.4f", $1 + $2 }' "$work/cpu.txt")
    else
      "$binary" --quiet "$@" "${files[@]}"
      used=0
    fi
    end=$(date +%s.%N)
    read -r best cpu < <(awk -v s="$start" -v e="$end" -v b="$best" -v c="$cpu" -v u="$used" \
      'BEGIN { t = e - s; if (b == "" || t < b) { b = t; c = u }; printf "%.4f %.4f\n", b, c }')
  done
  echo "$best $cpu"
}

echo "screens:           $count, $kind"
read -r plain plain_cpu < <(best_time)
rm -f "$work"/batch/*.scr
read -r zx0 zx0_cpu < <(best_time --zx0)
[[ $(find "$work/batch" -name '*.scr.zx0' | wc -l) -eq $count ]] ||
  { echo "not every screen was compressed" >&2; exit 1; }
sizes=$(find "$work/batch" -name '*.scr.zx0' -printf '%s\n' |
  awk '{ total += $1; if (min == "" || $1 < min) min = $1; if ($1 > max) max = $1 }
       END { printf "%.0f bytes on average (%d to %d) of 6144", total / NR, min, max }')
read -r classic classic_cpu < <(best_time --zx0=classic)
read -r both both_cpu < <(best_time --zx0 --include=asm)
awk -v n="$count" -v p="$plain" -v pc="$plain_cpu" -v z="$zx0" -v zc="$zx0_cpu" \
    -v c="$classic" -v cc="$classic_cpu" -v b="$both" -v bc="$both_cpu" 'BEGIN {
  printf "%-22s %8s %8s %8s\n", "", "wall s", "cpu s", "x wall"
  printf "%-22s %8.3f %8.3f %8s\n", "without", p, pc, "1.00"
  printf "%-22s %8.3f %8.3f %8.2f\n", "--zx0", z, zc, z / p
  printf "%-22s %8.3f %8.3f %8.2f\n", "--zx0=classic", c, cc, c / p
  printf "%-22s %8.3f %8.3f %8.2f\n", "--zx0 --include=asm", b, bc, b / p
  printf "added per screen:      %.2f ms of processor time with --zx0\n", (zc - pc) * 1000 / n
}'
echo "compressed:            $sizes"
