#!/usr/bin/env bash
# Whole-process time of one ScanDirectory over a directory of many .bmp files,
# against `ls -l` of the same directory in the same run (goal: at most 0.2x),
# and the heap the list keeps per entry (goal: at most 256 bytes). Times are
# medians of several runs of the process's CPU time (user + system), which
# drifts less than wall time on a shared machine.
#
#   bench/scan_directory.sh [BUILD_DIR] [FILES] [OTHER_BUILD_DIR]
#
# With OTHER_BUILD_DIR the same scan by that build is measured in the same
# run (an older build, to compare).
set -euo pipefail
build=${1:-build}
files=${2:-100000}
other=${3:-}
runs=11
bench="$build/bench/scan_directory_bench"
[[ -x $bench ]] || { echo "build $bench first" >&2; exit 1; }
other_bench=${other:+$other/bench/scan_directory_bench}
[[ -z $other_bench || -x $other_bench ]] || { echo "no $other_bench" >&2; exit 1; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/morvane-scan-XXXXXX")
trap 'rm -rf "$dir" "$dir.time"' EXIT
"$bench" --make-files "$dir" "$files"

# The median CPU time (user + system) of several runs of a command, in
# seconds; output discarded.
median_time() {
  local times=() t
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f "%U %S" -o "$dir.time" "$@" >/dev/null 2>&1
    times+=("$(awk '{ printf "%.3f", $1 + $2 }' "$dir.time")")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}

# Warm the directory cache once so both commands see the same state.
ls -l "$dir" >/dev/null
scan=$(median_time "$bench" --scan-once "$dir")
ls_time=$(median_time ls -l "$dir")
[[ -z $other_bench ]] || other_scan=$(median_time "$other_bench" --scan-once "$dir")
figures=$("$bench" --scan-once "$dir")
rss=$( { /usr/bin/time -f %M "$bench" --scan-once "$dir" >/dev/null; } 2>&1 )
ls_rss=$( { /usr/bin/time -f %M ls -l "$dir" >/dev/null; } 2>&1 )

echo "files:              $files"
echo "ScanDirectory:      ${scan} s (median of $runs), max RSS ${rss} KiB"
echo "ls -l:              ${ls_time} s (median of $runs), max RSS ${ls_rss} KiB"
awk -v a="$scan" -v b="$ls_time" 'BEGIN {
  if (b > 0) printf "ratio:              %.2f (goal <= 0.2)\n", a / b }'
echo "list:               $figures (goal <= 256 bytes per entry)"
if [[ -n $other_bench ]]; then
  echo "other build:        ${other_scan} s (median of $runs), $("$other_bench" --scan-once "$dir")"
  awk -v a="$other_scan" -v b="$ls_time" 'BEGIN {
    if (b > 0) printf "other build ratio:  %.2f\n", a / b }'
fi
