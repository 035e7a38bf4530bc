#!/bin/bash
# Compacts copies of the same pages with two builds of the program and lists
# the pages whose results differ: a check that a change to the engine does
# only what it meant to.
#   compare_outputs.sh [--best] OLD_SKARVEL NEW_SKARVEL PAGE_FOLDER...
# With --best both compact at the best level.
set -eu
level=()
if [[ ${1:-} == --best ]]; then
  level=(--best)
  shift
fi
old=$(realpath "$1")
new=$(realpath "$2")
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
differ=0 total=0
for folder in "$@"; do
  for side in old new; do
    mkdir -p "$work/$side"
    cp -r "$folder/." "$work/$side/"
  done
  (cd "$work/old" && find . -type f ! -name 'BackUp - *' -print0 | xargs -0 -n 200 "$old" "${level[@]}" -- >/dev/null)
  (cd "$work/new" && find . -type f ! -name 'BackUp - *' -print0 | xargs -0 -n 200 "$new" "${level[@]}" -- >/dev/null)
  while IFS= read -r -d '' page; do
    total=$((total + 1))
    if ! cmp -s "$work/old/$page" "$work/new/$page"; then
      differ=$((differ + 1))
      echo "differs: $folder/${page#./}"
    fi
  done < <(cd "$work/old" && find . -type f ! -name 'BackUp - *' -print0)
  rm -rf "$work/old" "$work/new"
done
echo "$differ of $total pages differ"
