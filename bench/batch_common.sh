# shellcheck shell=bash disable=SC2034  # the variables are the caller's
# Sourced by the batch benchmarks that time morvane against the durable-write
# floor: checks for both in BUILD_DIR, for ImageMagick and for /usr/bin/time,
# and makes a work folder that is removed at exit. Sets binary, floor,
# imagemagick and work.
#   batch_setup "$build"
batch_setup() {
  local tool
  binary=$(realpath "$1/morvane")
  floor=$(realpath "$1/bench/durable_write_floor")
  for tool in "$binary" "$floor"; do
    [[ -x "$tool" ]] || { echo "no $tool; build it first" >&2; exit 2; }
  done
  . bench/imagemagick.sh
  imagemagick=$(imagemagick_convert) || exit 2
  [[ -x /usr/bin/time ]] || { echo "/usr/bin/time is needed" >&2; exit 2; }

  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}
