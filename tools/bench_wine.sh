#!/bin/bash
# Times the portable program and skarvel.exe under Wine on the same 100 MB
# page, best of five runs each. Needs both builds (tools/test.sh makes them).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
work="$root/build/bench-wine"
export WINEPREFIX="$root/build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
xvfb=""
if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:96
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  sleep 2
fi
trap '/usr/lib/wine/wineserver -k; [ -z "$xvfb" ] || kill $xvfb' EXIT
rm -rf "$work" && mkdir -p "$work"
yes "$(cat "$root/tests/data/sample.html")" | head -c 104857600 > "$work/page.html"
# A Windows machine is up before the program starts: so is the wineserver here.
/usr/lib/wine/wineserver -p >/dev/null 2>&1 &
"$wine" "$root/build/windows/skarvel.exe" --version >/dev/null 2>&1 || true

best() {  # best LABEL COMMAND...: the shortest of five runs, in seconds
  local label=$1 fastest=999 start end took
  shift
  for _ in 1 2 3 4 5; do
    cp "$work/page.html" "$work/run.html"
    sync
    start=$(date +%s.%N)
    (cd "$work" && "$@" run.html)
    end=$(date +%s.%N)
    took=$(echo "$end - $start" | bc -l)
    fastest=$(echo "if ($took < $fastest) $took else $fastest" | bc -l)
  done
  printf '%-28s %.3f s\n' "$label" "$fastest" >&2
  echo "$fastest"
}
native=$(best "portable program" "$root/build/native/skarvel")
windows=$(best "skarvel.exe under Wine" "$wine" "$root/build/windows/skarvel.exe")
printf 'ratio %.2f\n' "$(echo "$windows / $native" | bc -l)"
rm -rf "$work"
