#!/bin/sh
# Builds everything and runs every test.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tools/setup.sh test
cmake --preset native -DSKARVEL_TESTS=ON -DSKARVEL_BENCH=ON
cmake --build --preset native
ctest --preset native
cmake --preset windows
cmake --build --preset windows
tests/win/run_tests.sh build/native/skarvel build/windows
