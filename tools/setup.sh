#!/bin/sh
# Installs the Debian packages that are missing for the given purpose:
#   setup.sh build   what the command-line program needs
#   setup.sh test    that, plus everything the tests and the benchmark use
set -eu

packages="cmake ninja-build g++ make"
if [ "${1:-build}" = test ]; then
  packages="$packages libgtest-dev libbenchmark-dev e2fsprogs"
fi

missing=""
for package in $packages; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done
if [ -n "$missing" ]; then
  echo "Installing:$missing" >&2
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q >&2
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing >&2
fi
