# Sourced by the tests under Wine: the Wine prefix, a virtual display of
# their own, and the helpers that run Windows programs and check what they
# did. The caller sets root, work, windows (the windows preset's build) and
# native (the portable program).
# shellcheck shell=bash

export WINEPREFIX="$root/build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

if [ -z "${DISPLAY:-}" ]; then
  # A display of its own, so that another run of these tests is not disturbed.
  display=97
  while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
    display=$((display + 1))
  done
  export DISPLAY=":$display"
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null; "$wineserver" -k 2>/dev/null' EXIT
  # Ready once its socket is there; a busy machine may take a while.
  for _ in $(seq 1 600); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    kill -0 $xvfb 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -e "/tmp/.X11-unix/X$display" ]; then
    echo "FAIL: the virtual display $DISPLAY did not start"
    exit 1
  fi
fi
if [ ! -d "$WINEPREFIX/drive_c/windows" ]; then
  "$wine" wineboot -i >/dev/null 2>&1
  # Windows' own fonts and window frames, as a user sees them.
  cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
  "$wineserver" -w
fi

# `drive` starts the driver and keeps what the run printed in `out` and its exit
# status in `status`; the checks that follow look at that run, and a failing
# check shows its output.
failures=0
out=""
status=""
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then
    echo "ok: $1"
  else
    echo "FAIL: $1"
    if [ -n "$out" ]; then
      echo "  the last run (exit status $status) printed:"
      printf '%s\n' "$out" | sed 's/^/    /'
    else
      echo "  the last run (exit status $status) printed nothing"
    fi
    failures=$((failures + 1))
  fi
}

# Windows path of a file here (drive Z: is the root of this file system).
winpath() { echo "Z:${1//\//\\}"; }

exe=$(winpath "$windows/skarvel.exe")
driver="$windows/skarvel_driver.exe"

# Runs the driver in MODE with a command line written to a file as it is,
# in CWD (the work folder by default); sets `out` and `status`.
drive() {  # drive MODE COMMAND_LINE [CWD [MORE...]]
  local cmdfile="$work/cmd.txt"
  printf '%s' "$2" > "$cmdfile"
  # Wine's own notes ("wine: ...") are no output of the program.
  out=$(cd "${3:-$work}" && timeout 900 "$wine" "$driver" "$1" "$(winpath "$cmdfile")" "${@:4}" 2>&1 |
    tr -d '\r' | grep -v '^wine: '; exit "${PIPESTATUS[0]}")
  status=$?
}

# Runs a Windows program with the arguments given as they are, in CWD; sets
# `out` and `status`.
run_program() {  # run_program CWD PROGRAM ARGUMENT...
  out=$(cd "$1" && timeout 900 "$wine" "${@:2}" 2>&1 | tr -d '\r' | grep -v '^wine: '
    exit "${PIPESTATUS[0]}")
  status=$?
}

run_driver() {  # run_driver CWD ARGUMENT...
  run_program "$1" "$driver" "${@:2}"
}

# A folder holding a copy of the sample page under each of the given names.
fresh() {  # fresh FOLDER NAME...
  rm -rf "$1"
  mkdir -p "$1"
  local name
  for name in "${@:2}"; do cp "$root/tests/data/sample.html" "$1/$name"; done
}

# Whether FOLDER holds what the portable program leaves after compacting NAMES there.
same_as_native() {  # same_as_native FOLDER NAME...
  local expected="$work/expected"
  fresh "$expected" "${@:2}"
  (cd "$expected" && "$native" -- "${@:2}") || return 1
  diff -r "$expected" "$1" >/dev/null
}

