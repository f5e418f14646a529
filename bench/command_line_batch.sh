#!/usr/bin/env bash
# Converts 1,000 accepted bitmaps in one command-line call and reports the
# whole process's wall time, files per second and peak memory (the goal is a
# peak under 10 MiB).
#   bench/command_line_batch.sh [MORVANE_BINARY] [FILE_COUNT]
set -euo pipefail
cd "$(dirname "$0")/.."
binary=${1:-build/morvane}
count=${2:-1000}
[[ -x "$binary" ]] || { echo "no morvane binary at $binary; build it first" >&2; exit 2; }
binary=$(realpath "$binary")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A classic 256x192 1-bit bitmap: 14-byte file header, 40-byte info header,
# black and white colour table, 6144 bytes of pixel rows.
{
  printf 'BM\x3E\x18\x00\x00\x00\x00\x00\x00\x3E\x00\x00\x00'
  printf '\x28\x00\x00\x00\x00\x01\x00\x00\xC0\x00\x00\x00\x01\x00\x01\x00'
  printf '\x00\x00\x00\x00\x00\x18\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
  printf '\x02\x00\x00\x00\x02\x00\x00\x00'
  printf '\x00\x00\x00\x00\xFF\xFF\xFF\x00'
  head -c 6144 /dev/urandom
} > "$work/template.bmp"
[[ $(stat -c %s "$work/template.bmp") -eq 6206 ]] || { echo "bad template" >&2; exit 1; }
for ((i = 0; i < count; i++)); do
  cp "$work/template.bmp" "$work/picture-$i.bmp"
done
files=("$work"/picture-*.bmp)

report=$work/time.txt
start=$(date +%s.%N)
if [[ -x /usr/bin/time ]]; then
  /usr/bin/time -v -o "$report" "$binary" --quiet "${files[@]}"
else
  "$binary" --quiet "${files[@]}"
fi
end=$(date +%s.%N)

converted=$(find "$work" -name 'picture-*.scr' -size 6144c | wc -l)
echo "files converted:   $converted of $count"
awk -v start="$start" -v end="$end" -v n="$converted" 'BEGIN {
  wall = end - start
  printf "wall time:         %.3f s\n", wall
  printf "files per second:  %.0f\n", n / wall
}'
if [[ -f "$report" ]]; then
  peak_kib=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$report")
  awk -v kib="$peak_kib" 'BEGIN {
    printf "peak memory (RSS): %d KiB (%.2f MiB), goal under 10 MiB\n", kib, kib / 1024
  }'
else
  echo "peak memory:       not measured (/usr/bin/time is not installed)"
fi
[[ $converted -eq $count ]]
