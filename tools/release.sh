#!/bin/sh
# Builds a release from a clean clone of the tag v<version> into
# build/release/: the Windows installer and zip, the Debian package, the
# source, and their SHA256SUMS. The version is the project's (CMakeLists.txt).
#   tools/release.sh            the tag of this tree's version
#   tools/release.sh REF        another tag or commit, to try a release out;
#                               it is said to be no release
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh" windows
version_of() { sed -n 's/^project(skarvel VERSION \([0-9.]*\) .*/\1/p' "$1/CMakeLists.txt"; }

ref=${1:-v$(version_of "$root")}
work="$root/build/release-work"
out="$root/build/release"
rm -rf "$work" "$out"
mkdir -p "$work" "$out"
git clone -q --no-hardlinks "$root" "$work/src"
git -C "$work/src" -c advice.detachedHead=false checkout -q "$ref"
src="$work/src"
version=$(version_of "$src")
commit=$(git -C "$src" rev-parse HEAD)
if [ "$(git -C "$src" rev-parse -q --verify "refs/tags/v$version^{commit}" || true)" != "$commit" ]; then
  echo "release.sh: $ref is not the tag v$version: a snapshot of $commit is built" >&2
fi

# The Windows program and its installer.
cmake -S "$src" --preset windows >/dev/null
cmake --build "$src/build/windows" --target installer >/dev/null
cp "$src/build/windows/skarvel-$version-win64-setup.exe" "$out/"
zip_dir="$work/skarvel-$version-win64"
mkdir -p "$zip_dir"
cp "$src/build/windows/skarvel.exe" "$src/README.md" "$zip_dir/"
cp "$src/LICENSE" "$zip_dir/LICENSE.txt"
(cd "$work" && cmake -E tar cf "$out/skarvel-$version-win64.zip" --format=zip \
  "skarvel-$version-win64")

# The Debian package, of the program built with a profile as tools/compact.sh builds it.
cmake -S "$src" --preset native -DSKARVEL_TESTS=OFF -DSKARVEL_BENCH=OFF >/dev/null
cmake --build "$src/build/native" >/dev/null
(cd "$src/build/native" && cpack -G DEB >/dev/null)
cp "$src/build/native/skarvel_${version}_amd64.deb" "$out/"

# The source, as the tag holds it.
git -C "$src" archive --format=tar.gz --prefix="skarvel-$version/" \
  -o "$out/skarvel-$version.tar.gz" HEAD

(cd "$out" && sha256sum -- *.exe *.zip *.deb *.tar.gz > SHA256SUMS)
rm -rf "$work"
echo "release.sh: skarvel $version ($commit) in $out:" >&2
(cd "$out" && ls -l)
