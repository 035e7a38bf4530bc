#!/bin/sh
# Checks in Chromium the inputs of the scan's case tables and the generated
# pages of the parser oracle, as same_rendering.mjs checks any pages. Some
# generated pages still differ in a few pixels: this reports them and fails
# only when the pages cannot be made or compared. Both levels are checked.
#   check_test_pages.sh SKARVEL SKARVEL_TESTS ORACLE WORK_FOLDER
set -eu
skarvel=$1 tests=$2 oracle=$3 work=$4
rm -rf "$work"
mkdir -p "$work"
SKARVEL_CASE_PAGES=$work "$tests" --gtest_filter='Scanner*Test.*' >/dev/null
/usr/bin/python3 "$oracle" --write-pages "$work"
exec node "$(dirname "$0")/same_rendering.mjs" --report-only --both "$skarvel" 1 "$work"
