#!/bin/bash
# Prints the bytes a build of the program saves on each folder of pages given,
# with the options given before the folders (--best, --assume-default-css).
#   savings.sh SKARVEL [OPTION...] PAGE_FOLDER...
set -eu
skarvel=$(realpath "$1")
shift
level=()
while [[ ${1:-} == --* ]]; do
  level+=("$1")
  shift
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for folder in "$@"; do
  rm -rf "$work/pages" && mkdir "$work/pages" && cp -r "$folder/." "$work/pages/"
  before=$(find "$work/pages" -type f -exec cat {} + | wc -c)
  (cd "$work/pages" && find . -type f -print0 | xargs -0 -n 200 "$skarvel" "${level[@]}" -- >/dev/null)
  after=$(find "$work/pages" -type f ! -name 'BackUp - *' -exec cat {} + | wc -c)
  awk -v f="$folder" -v b="$before" -v a="$after" \
    'BEGIN { printf "%s: %d -> %d bytes, %.2f%% saved\n", f, b, a, 100 * (b - a) / b }'
done
