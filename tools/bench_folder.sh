#!/bin/bash
# Times compacting a folder of real pages: with one job, with all cores, and
# Debian's minify on the same folder (best of three, fresh copies each time).
#   bench_folder.sh SKARVEL PAGE_FOLDER
# BENCH_DIR chooses the file system the copies are made on (default /tmp).
set -eu
skarvel=$(realpath "$1")
pages=$(realpath "$2")
work=$(mktemp -d -p "${BENCH_DIR:-${TMPDIR:-/tmp}}")
trap 'rm -rf "$work"' EXIT
count=$(find "$pages" -type f | wc -l)

best() {  # best LABEL COMMAND...: the shortest of three runs on fresh copies
  local label=$1 fastest=999 start end took
  shift
  for _ in 1 2 3; do
    rm -rf "$work/site" "$work/out" && cp -r "$pages" "$work/site" && sync
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    took=$(echo "$end - $start" | bc -l)
    fastest=$(echo "if ($took < $fastest) $took else $fastest" | bc -l)
  done
  printf '%-34s %6.2f s  %7.0f pages/s\n' "$label" "$fastest" "$(echo "$count / $fastest" | bc -l)"
}

echo "$count pages in $pages"
best "skarvel -r -j 1" "$skarvel" -r -j 1 "$work/site"
best "skarvel -r (all $(nproc) cores)" "$skarvel" -r "$work/site"
if command -v minify >/dev/null; then
  best "minify -r (to another folder)" minify -r --type=html -o "$work/out/" "$work/site"
fi
