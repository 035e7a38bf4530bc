#!/bin/bash
# Installs the build with cmake --install into a folder of its own, builds the
# example program against it through find_package, and runs it.
#   library_example.sh BUILD_DIR SOURCE_DIR
set -eu
build=$(realpath "$1")
source=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for installed in bin/skarvel share/man/man1/skarvel.1.gz share/man/ru/man1/skarvel.1.gz \
                 share/doc/skarvel/copyright \
                 lib/pkgconfig/skarvel.pc include/skarvel/skarvel.h include/skarvel/api.h \
                 include/skarvel/status.h include/skarvel/level.h include/skarvel/version.h \
                 lib/libskarvel.a lib/cmake/skarvel/skarvelConfig.cmake; do
  [ -e "$work/prefix/$installed" ] || { echo "not installed: $installed"; exit 1; }
done
zgrep -q 'dry\\-run' "$work/prefix/share/man/man1/skarvel.1.gz" ||
  { echo "the manual page lists no --dry-run"; exit 1; }

# The header compiles without a warning in C++17 and C++20.
for standard in c++17 c++20; do
  echo '#include <skarvel/skarvel.h>' |
    g++ -std=$standard -Wall -Wextra -Wpedantic -Werror -fsyntax-only -I "$work/prefix/include" \
      -x c++ - || { echo "the header does not compile cleanly in $standard"; exit 1; }
done

cmake -S "$source/examples/library" -B "$work/example" -G Ninja \
  -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/example" >/dev/null
printf '<p>\n  a  </p>\n' > "$work/page.html"
out=$("$work/example/compact_example" "$work/page.html")
version=$(sed -n 's/^#define SKARVEL_VERSION "\(.*\)"$/\1/p' "$work/prefix/include/skarvel/version.h")
expected="Skarvel $version
<p>Hello, world</p>
<ul><li>one<li>two</ul>
$work/page.html: 14 -> 8 bytes, backup $work/BackUp - page.html"
[ "$out" = "$expected" ] || { echo "the example printed: $out"; exit 1; }
[ "$(cat "$work/page.html")" = "<p>a</p>" ] || { echo "the page was not compacted"; exit 1; }
# A failure prints as the library words it.
out=$("$work/example/compact_example" "$work/missing.html" || true)
[ "$out" = "Skarvel $version
<p>Hello, world</p>
<ul><li>one<li>two</ul>
not found: $work/missing.html" ] || { echo "the example printed: $out"; exit 1; }
# pkg-config finds it too, wherever the prefix is.
cat > "$work/use.cc" <<'PROGRAM'
#include <skarvel/skarvel.h>
#include <cstdio>
int main() {
  std::printf("%s %s\n", skarvel::Version(), skarvel::CompactPage("<p> a </p>").c_str());
}
PROGRAM
export PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig"
# shellcheck disable=SC2046
g++ -std=c++17 "$work/use.cc" -o "$work/use" $(pkg-config --cflags --libs --static skarvel)
[ "$("$work/use")" = "$version <p>a</p>" ] || { echo "the pkg-config build printed: $("$work/use")"; exit 1; }

# A shared build: the API alone exported, a SONAME from the version.
cmake -S "$source" -B "$work/shared" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
  -DSKARVEL_TESTS=OFF -DSKARVEL_BENCH=OFF >/dev/null
cmake --build "$work/shared" >/dev/null
cmake --install "$work/shared" --prefix "$work/shared-prefix" >/dev/null
library=$(ls "$work"/shared-prefix/lib/libskarvel.so.*.* | head -n 1)
readelf -d "$library" | grep -q "SONAME.*\[libskarvel.so.${version%%.*}\]" ||
  { echo "no SONAME libskarvel.so.${version%%.*}"; exit 1; }
exported=$(nm -DC --defined-only "$library" | grep ' T ' | grep -v -E \
  ' skarvel::(Version|CompactPage|CompactPageInPlace|CompactFileInPlace|CompactFileTo|FailureName|Status::ToString)(\[abi:cxx11\])?\(' || true)
[ -z "$exported" ] || { echo "exported beyond the API: $exported"; exit 1; }
export PKG_CONFIG_PATH="$work/shared-prefix/lib/pkgconfig"
# shellcheck disable=SC2046
g++ -std=c++17 "$work/use.cc" -o "$work/use-shared" $(pkg-config --cflags --libs skarvel)
out=$(LD_LIBRARY_PATH="$work/shared-prefix/lib" "$work/use-shared")
[ "$out" = "$version <p>a</p>" ] || { echo "the shared build printed: $out"; exit 1; }
ldd "$work/use-shared" | grep -q "$work/shared-prefix/lib/libskarvel.so" 2>/dev/null ||
  LD_LIBRARY_PATH="$work/shared-prefix/lib" ldd "$work/use-shared" | grep -q libskarvel.so ||
  { echo "the program is not linked to the shared library"; exit 1; }

# The uninstall target takes all of it away again.
cmake --build "$build" --target uninstall >/dev/null
left=$(find "$work/prefix" -type f | head -3)
[ -z "$left" ] || { echo "uninstall left: $left"; exit 1; }
echo "the example built against the installed library and ran; uninstall removed the install"
