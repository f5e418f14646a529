#!/usr/bin/env bash
# A command-line batch on one thread and on every processor, side by side in
# one run (the machine's other work weighs on both alike):
#  - 1,000 varied colour 256 x 192 PNGs with --jobs=1 and with the default
#    jobs, against the durable-write floor of 1,000 screen files;
#  - 100 colour pictures of 1024 x 768, --jobs=1 against the default;
#  - the peak memory of --jobs=15 on 256 x 192, 1024 x 768 and 4000 x 3000
#    pictures (at most 15 pictures in memory at once), beside --jobs=1.
# Each time is the median of RUNS runs.
#   bench/parallel_batch.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-3}
. bench/batch_common.sh
batch_setup "$build"

now() { date +%s%N; }
took() {  # the milliseconds a command takes, its output thrown away
  local start end
  start=$(now)
  "$@" >/dev/null 2>&1 || true
  end=$(now)
  echo $(((end - start) / 1000000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
timed() {  # the median of RUNS runs of a command
  local times=() i
  for ((i = 0; i < runs; i++)); do times+=("$(took "$@")"); done
  printf '%s\n' "${times[@]}" | median
}
peak() {  # the peak resident memory of a command, in MiB
  /usr/bin/time -v "$@" 2>&1 >/dev/null |
    sed -n 's/.*Maximum resident set size (kbytes): //p' |
    awk '{ printf "%.1f", $1 / 1024 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

processors=$(nproc)
echo "processors this process may run on: $processors;" \
  "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

# 1,000 different pictures: the tiles of 16 plasmas, each its own
# photograph-like PNG.
mkdir "$work/small" "$work/floor"
for ((seed = 0; seed < 16; seed++)); do
  "$imagemagick" -size 2048x1536 -seed "$seed" plasma:fractal -blur 0x1 \
    -crop 256x192 +repage "$work/small/picture-$((seed + 10))-%02d.png"
done
small=("$work"/small/picture-*.png)
small=("${small[@]:0:1000}")
sync
one=$(timed "$binary" --quiet --colour --jobs=1 "${small[@]}")
all=$(timed "$binary" --quiet --colour "${small[@]}")
floor_ms=$(timed "$floor" "$work/floor" "${#small[@]}" 6912)
echo "${#small[@]} colour 256 x 192 PNGs: --jobs=1 $one ms," \
  "default ($processors jobs) $all ms: $(ratio "$one" "$all")x faster;" \
  "durable-write floor $floor_ms ms: default $(ratio "$all" "$floor_ms")x" \
  "the floor, --jobs=1 $(ratio "$one" "$floor_ms")x"

# 100 pictures of 1024 x 768: 16 parts of a plasma, each in several files.
mkdir "$work/medium" "$work/tiles"
"$imagemagick" -size 4000x3000 -seed 5 plasma:fractal -blur 0x1 \
  -crop 1000x750 +repage -resize 1024x768! "$work/tiles/tile-%02d.png"
tiles=("$work"/tiles/tile-*.png)
for ((i = 0; i < 100; i++)); do
  cp "${tiles[i % ${#tiles[@]}]}" "$(printf '%s/medium/picture-%03d.png' "$work" "$i")"
done
medium=("$work"/medium/picture-*.png)
one=$(timed "$binary" --quiet --colour --jobs=1 "${medium[@]}")
all=$(timed "$binary" --quiet --colour "${medium[@]}")
echo "100 colour 1024 x 768 PNGs: --jobs=1 $one ms, default $all ms:" \
  "$(ratio "$one" "$all")x faster"

# 30 pictures of 4000 x 3000, so that 15 workers are all busy at once.
mkdir "$work/large"
"$imagemagick" -size 4000x3000 -seed 7 plasma:fractal -blur 0x1 \
  "$work/large/picture-00.png"
for ((i = 1; i < 30; i++)); do
  cp "$work/large/picture-00.png" "$(printf '%s/large/picture-%02d.png' "$work" "$i")"
done
large=("$work"/large/picture-*.png)
echo "peak memory (RSS), --jobs=15 and --jobs=1:"
echo "  256 x 192:   $(peak "$binary" --quiet --colour --jobs=15 "${small[@]}") MiB," \
  "$(peak "$binary" --quiet --colour --jobs=1 "${small[@]}") MiB"
echo "  1024 x 768:  $(peak "$binary" --quiet --colour --jobs=15 "${medium[@]}") MiB," \
  "$(peak "$binary" --quiet --colour --jobs=1 "${medium[@]}") MiB"
echo "  4000 x 3000: $(peak "$binary" --quiet --colour --jobs=15 "${large[@]}") MiB," \
  "$(peak "$binary" --quiet --colour --jobs=1 "${large[@]}") MiB"
converted=$(find "$work/small" -name '*.scr' -size 6912c | wc -l)
[[ $converted -eq ${#small[@]} ]] || { echo "only $converted screens" >&2; exit 1; }
