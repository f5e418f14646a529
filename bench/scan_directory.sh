#!/usr/bin/env bash
# Whole-process time of one ScanDirectory over a directory of many .bmp files,
# against `ls -l` of the same directory in the same run (goal: at most 2x),
# and the heap the list keeps per entry (goal: at most 256 bytes).
#
#   bench/scan_directory.sh [BUILD_DIR] [FILES]
set -euo pipefail
build=${1:-build}
files=${2:-100000}
runs=5
bench="$build/bench/scan_directory_bench"
[[ -x $bench ]] || { echo "build $bench first" >&2; exit 1; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/morvane-scan-XXXXXX")
trap 'rm -rf "$dir"' EXIT
"$bench" --make-files "$dir" "$files"

# The best of several runs of a command, in seconds; output discarded.
best_time() {
  local best="" t TIMEFORMAT=%3R
  for ((i = 0; i < runs; i++)); do
    t=$( { time "$@" >/dev/null 2>/dev/null; } 2>&1 )
    if [[ -z $best ]] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$t
    fi
  done
  echo "$best"
}

# Warm the directory cache once so both commands see the same state.
ls -l "$dir" >/dev/null
scan=$(best_time "$bench" --scan-once "$dir")
ls_time=$(best_time ls -l "$dir")
figures=$("$bench" --scan-once "$dir")
rss=$( { /usr/bin/time -f %M "$bench" --scan-once "$dir" >/dev/null; } 2>&1 )
ls_rss=$( { /usr/bin/time -f %M ls -l "$dir" >/dev/null; } 2>&1 )

echo "files:              $files"
echo "ScanDirectory:      ${scan} s (best of $runs), max RSS ${rss} KiB"
echo "ls -l:              ${ls_time} s (best of $runs), max RSS ${ls_rss} KiB"
awk -v a="$scan" -v b="$ls_time" 'BEGIN {
  if (b > 0) printf "ratio:              %.2f (goal <= 2)\n", a / b }'
echo "list:               $figures (goal <= 256 bytes per entry)"
