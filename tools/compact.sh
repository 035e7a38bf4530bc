#!/bin/sh
# Builds the command-line program if needed and compacts the files given to it.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh" build
# The first build takes a minute: say so, rather than sit silent.
[ -x "$root/build/native/skarvel" ] || echo "skarvel: building the program (once)..." >&2
(cd "$root" && cmake --preset native -DSKARVEL_TESTS=OFF -DSKARVEL_BENCH=OFF >/dev/null &&
  cmake --build --preset native --target skarvel >/dev/null)
exec "$root/build/native/skarvel" "$@"
