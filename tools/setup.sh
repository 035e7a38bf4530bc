#!/bin/sh
# Installs the Debian packages that are missing for the given purpose:
#   setup.sh build   what the command-line program needs
#   setup.sh windows what the Windows program and its installer need to be
#                    cross-built
#   setup.sh test    all that, plus everything the tests and the benchmark use,
#                    Wine and a virtual display among them
set -eu

packages="cmake ninja-build g++ make pkg-config libdeflate-dev libbrotli-dev libzstd-dev"
case "${1:-build}" in
  windows) packages="$packages g++-mingw-w64-x86-64 nsis" ;;
  test)
    packages="$packages libgtest-dev libbenchmark-dev e2fsprogs g++-mingw-w64-x86-64 nsis wine64"
    packages="$packages fonts-wine xvfb imagemagick python3-html5lib python3-tinycss2 clang libclang-rt-14-dev strace"
    packages="$packages chromium fonts-dejavu-core brotli zstd locales"
    command -v npm >/dev/null || packages="$packages nodejs npm"
    ;;
esac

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

# The tests read the program's Russian texts, and the system's own reasons in
# Russian, under a Russian locale.
if [ "${1:-build}" = test ] && ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf8'; then
  echo "Making the ru_RU.UTF-8 locale" >&2
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo localedef -i ru_RU -c -f UTF-8 ru_RU.UTF-8
fi
