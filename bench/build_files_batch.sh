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
if command -v convert >/dev/null 2>&1; then
  for picture in wizard rose logo granite netscape; do
    convert "$picture:" -resize '256x192!' -monochrome "BMP3:$work/$picture.bmp"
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

# The best wall time of `runs` runs of morvane with the given options.
best_time() {
  local best=""
  for ((run = 0; run < runs; run++)); do
    local start end
    start=$(date +%s.%N)
    "$binary" --quiet "$@" "${files[@]}"
    end=$(date +%s.%N)
    best=$(awk -v s="$start" -v e="$end" -v b="$best" \
      'BEGIN { t = e - s; if (b == "" || t < b) b = t; printf "%.4f", b }')
  done
  echo "$best"
}

echo "screens:           $count, $kind"
plain=$(best_time)
rm -f "$work"/batch/*.scr
zx0=$(best_time --zx0)
[[ $(find "$work/batch" -name '*.scr.zx0' | wc -l) -eq $count ]] ||
  { echo "not every screen was compressed" >&2; exit 1; }
sizes=$(find "$work/batch" -name '*.scr.zx0' -printf '%s\n' |
  awk '{ total += $1; if (min == "" || $1 < min) min = $1; if ($1 > max) max = $1 }
       END { printf "%.0f bytes on average (%d to %d) of 6144", total / NR, min, max }')
both=$(best_time --zx0 --include=asm)
classic=$(best_time --zx0=classic)
awk -v n="$count" -v p="$plain" -v z="$zx0" -v b="$both" -v c="$classic" 'BEGIN {
  printf "without:           %.3f s (%.0f files per second)\n", p, n / p
  printf "--zx0:             %.3f s (%.0f files per second), %.2fx\n", z, n / z, z / p
  printf "--zx0=classic:     %.3f s, %.2fx\n", c, c / p
  printf "--zx0 --include=asm: %.3f s, %.2fx\n", b, b / p
  printf "added per screen:  %.2f ms with --zx0\n", (z - p) * 1000 / n
}'
echo "compressed:        $sizes"
