#!/bin/sh
# Builds everything and runs every test: the unit and end-to-end tests, the
# engine's portable form, and skarvel.exe under Wine.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tools/setup.sh test
cmake --preset windows
cmake --build --preset windows
cmake --preset native -DSKARVEL_TESTS=ON -DSKARVEL_BENCH=ON -DSKARVEL_PORTABLE_TESTS=ON \
  -DSKARVEL_WINDOWS_BUILD="$root/build/windows"
cmake --build --preset native
ctest --preset native
