#!/bin/sh
# Builds everything and runs every test: the unit and end-to-end tests, the
# engine's portable form, the HTML5 parser oracle, skarvel.exe under Wine,
# the tests again under sanitizers, and the engine's fuzzer.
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
# The browser check's one package, as its lockfile pins it; the browser is Debian's.
(cd tests/browser && npm ci --no-audit --no-fund >/dev/null)
cmake --preset windows
cmake --build --preset windows
cmake --preset native -DSKARVEL_TESTS=ON -DSKARVEL_BENCH=ON -DSKARVEL_PORTABLE_TESTS=ON \
  -DSKARVEL_WINDOWS_BUILD="$root/build/windows" -DSKARVEL_CORPUS="$corpus"
cmake --build --preset native
ctest --preset native
# The unit and command-line tests again with assertions on, and under
# AddressSanitizer and UndefinedBehaviorSanitizer; the parallel ones under
# ThreadSanitizer.
for preset in debug asan tsan; do
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
# The engine's fuzzer, for a minute, from the test pages and the real ones.
cmake --preset fuzz
cmake --build --preset fuzz --target skarvel_fuzzer
rm -rf build/fuzz/found
mkdir -p build/fuzz/found
seeds="tests/data"
[ -z "$corpus" ] || seeds="$seeds $corpus/pages"
# shellcheck disable=SC2086
build/fuzz/skarvel_fuzzer -max_total_time=60 -max_len=65536 -print_final_stats=1 \
  -artifact_prefix=build/fuzz/ build/fuzz/found $seeds 2>build/fuzz/fuzz.log ||
  { tail -40 build/fuzz/fuzz.log; exit 1; }
grep -E "^stat::(number_of_executed_units|new_units_added)" build/fuzz/fuzz.log
# The CSS reader's, for half a minute, from the test site's stylesheets;
# no input may take it more than five seconds.
cmake --build --preset fuzz --target skarvel_css_fuzzer
rm -rf build/fuzz/found-css
mkdir -p build/fuzz/found-css
build/fuzz/skarvel_css_fuzzer -max_total_time=30 -max_len=16384 -timeout=5 -print_final_stats=1 \
  -artifact_prefix=build/fuzz/css- build/fuzz/found-css tests/data/css-site/site/css \
  2>build/fuzz/css-fuzz.log || { tail -40 build/fuzz/css-fuzz.log; exit 1; }
grep -E "^stat::(number_of_executed_units|new_units_added)" build/fuzz/css-fuzz.log
# The JavaScript and JSON readers', for half a minute, from the test pages.
cmake --build --preset fuzz --target skarvel_script_fuzzer
rm -rf build/fuzz/found-script
mkdir -p build/fuzz/found-script
build/fuzz/skarvel_script_fuzzer -max_total_time=30 -max_len=16384 -timeout=5 \
  -print_final_stats=1 -artifact_prefix=build/fuzz/script- build/fuzz/found-script tests/data \
  2>build/fuzz/script-fuzz.log || { tail -40 build/fuzz/script-fuzz.log; exit 1; }
grep -E "^stat::(number_of_executed_units|new_units_added)" build/fuzz/script-fuzz.log
