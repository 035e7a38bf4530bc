#!/bin/bash
# Makes the Debian package with cpack, installs it with apt, runs the
# installed program, and removes the package again: nothing may be left.
#   debian_package.sh BUILD_DIR
set -eu
build=$(realpath "$1")
if [ "$(id -u)" -ne 0 ]; then
  echo "needs root to install a package"
  exit 0
fi
(cd "$build" && cpack -G DEB >/dev/null)
package=$(ls "$build"/skarvel_*.deb | head -n 1)
apt-get install -y -q "$package" >/dev/null 2>&1 || { echo "apt could not install $package"; exit 1; }
trap 'apt-get remove -y -q skarvel >/dev/null 2>&1 || true' EXIT
[ "$(/usr/bin/skarvel --version | head -n 1)" = "skarvel 1.1" ] || { echo "the installed program fails"; exit 1; }
for file in /usr/share/man/man1/skarvel.1.gz /usr/share/man/ru/man1/skarvel.1.gz \
            /usr/share/doc/skarvel/copyright \
            /usr/include/skarvel/skarvel.h /usr/lib/cmake/skarvel/skarvelConfig.cmake; do
  [ -e "$file" ] || { echo "not installed: $file"; exit 1; }
done
grep -qx 'License: Expat' /usr/share/doc/skarvel/copyright || { echo "the copyright file names no licence"; exit 1; }
apt-get remove -y -q skarvel >/dev/null 2>&1 || { echo "apt could not remove it"; exit 1; }
trap - EXIT
for file in /usr/bin/skarvel /usr/include/skarvel /usr/lib/cmake/skarvel; do
  [ ! -e "$file" ] || { echo "left after removal: $file"; exit 1; }
done
echo "the package installed, ran and was removed cleanly"
