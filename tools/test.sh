#!/bin/sh
# Builds everything and runs every test: the unit and end-to-end tests, the
# engine's portable form, the HTML5 parser oracle, and skarvel.exe under Wine.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tools/setup.sh test
# Real pages for the oracle, where the corpus script is at hand.
corpus=""
missing=""
mkdir -p build
make_corpus="$root/../shared/corpus/make-corpus.sh"
if [ -d build/corpus/pages ]; then
  corpus="$root/build/corpus"
elif [ ! -f "$make_corpus" ]; then
  missing="$make_corpus is not there"
elif [ "$(id -u)" -ne 0 ]; then
  missing="building it needs root"
elif TARGET_BYTES=1000000 bash "$make_corpus" build/corpus >build/corpus.log 2>&1; then
  corpus="$root/build/corpus"
else
  missing="it could not be built (build/corpus.log)"
fi
if [ -n "$missing" ]; then
  # Said last, after all that the tests print, whether they pass or fail.
  note="No real-page corpus ($missing): the HTML5 parser oracle (CompactedPagesParseToTheSameDocument) checks only the test and generated pages."
  trap 'echo "$note" >&2' EXIT
fi
cmake --preset windows
cmake --build --preset windows
cmake --preset native -DSKARVEL_TESTS=ON -DSKARVEL_BENCH=ON -DSKARVEL_PORTABLE_TESTS=ON \
  -DSKARVEL_WINDOWS_BUILD="$root/build/windows" -DSKARVEL_CORPUS="$corpus"
cmake --build --preset native
ctest --preset native
