#!/bin/sh
# Includes flow one way: the front ends (ui, cli) over what they share
# (front_end), over files on this system (platform), over the engine; the
# library over the platform. A folder may include its own headers and those
# of the layers below it, never those above.
#   check_layers.sh SOURCE_DIR
set -eu
cd "$1"
status=0
# check FOLDER PREFIX...: the files in FOLDER and in every folder below it.
check() {
  folder=$1
  shift
  for file in $(find "$folder" -name '*.h' -o -name '*.cc' | sort); do
    [ -e "$file" ] || continue
    grep -o '^#include "[^"]*"' "$file" | sed 's/^#include "\(.*\)"$/\1/' |
      while IFS= read -r included; do
        allowed=no
        for prefix in "$@"; do
          case $included in "$prefix"*) allowed=yes ;; esac
        done
        [ "$allowed" = yes ] || echo "$file includes $included"
      done
  done
}
found=$(
  check engine engine/ skarvel/
  # What every language's reader shares lies under all of the engine.
  check engine/common engine/common/
  check platform platform/ engine/ skarvel/
  check front_end front_end/ engine/ skarvel/ version.h
  check library skarvel/ platform/ engine/
  check cli cli/ front_end/ platform/ engine/ skarvel/ version.h
  check ui ui/ cli/ front_end/ platform/ engine/ skarvel/ version.h
  check include/skarvel skarvel/
)
if [ -n "$found" ]; then
  echo "$found"
  status=1
fi
exit $status
