#!/bin/bash
# Runs skarvel.exe under Wine on an Xvfb display, driven from the Windows side,
# and checks that it leaves on disk exactly what the portable program leaves.
#   run_tests.sh NATIVE_SKARVEL WINDOWS_BUILD_DIR
set -u

native=$(realpath "$1")
windows=$(realpath "$2")
root=$(realpath "$(dirname "$0")/../..")
work="$root/build/wintest"
shots="$root/build/screenshots"

# shellcheck source=tests/win/wine_session.sh
. "$root/tests/win/wine_session.sh"

rm -rf "$work"
mkdir -p "$work" "$shots"

echo "== command-line mode"
fresh "$work/quoted" page.htm
drive run "\"$exe\" \"$(winpath "$work/quoted/page.htm")\""
check "a quoted path: exit 0, nothing printed" test "$status-$out" = "0-"
check "a quoted path: the same file and backup" same_as_native "$work/quoted" page.htm

fresh "$work/unquoted" page.htm
drive run "\"$exe\" $(winpath "$work/unquoted/page.htm")"
check "an unquoted path: exit 0" test "$status" = 0
check "an unquoted path: the same file and backup" same_as_native "$work/unquoted" page.htm

fresh "$work/two" a.htm b.html
drive run "\"$exe\" a.htm \"b.html\"" "$work/two"
check "two relative paths: exit 0" test "$status" = 0
check "two relative paths: both compacted" same_as_native "$work/two" a.htm b.html

fresh "$work/мои страницы" "Главная страница.htm"
drive run "\"$exe\" \"$(winpath "$work/мои страницы/Главная страница.htm")\""
check "Cyrillic letters and spaces: exit 0" test "$status" = 0
check "Cyrillic letters and spaces: the same file and backup" \
  same_as_native "$work/мои страницы" "Главная страница.htm"

fresh "$work/slashes" page.htm
drive run "\"$exe\" \"Z:${work}/slashes/page.htm\""
check "a path with / separators: exit 0, backup beside the file" test "$status" = 0
check "a path with / separators: the same file and backup" same_as_native "$work/slashes" page.htm

long="$work/long"
for i in $(seq 1 12); do long="$long/папка-с-длинным-именем-$i"; done
fresh "$long" page.htm
drive run "\"$exe\" \"$(winpath "$long/page.htm")\""
check "a path of ${#long} characters: exit 0" test "$status" = 0
check "a long path: the same file and backup" same_as_native "$long" page.htm

fresh "$work/missing"
drive run "\"$exe\" \"$(winpath "$work/missing/nothing.htm")\""
check "a missing file: exit 1" test "$status" = 1
check "a missing file: nothing created" test -z "$(ls -A "$work/missing")"
check "a missing file: one line naming it" \
  test "$out" = "skarvel: Файл \"$(winpath "$work/missing/nothing.htm")\" не найден!"

mkdir -p "$work/folder/sub"
drive run "\"$exe\" \"$(winpath "$work/folder/sub")\""
check "a folder: exit 1, said so" test "$status-$out" = "1-skarvel: \"$(winpath "$work/folder/sub")\" — это папка, а не файл"
check "a folder: nothing created" test -z "$(ls -A "$work/folder/sub")"

fresh "$work/readonly" page.htm
chmod 444 "$work/readonly/page.htm"
drive run "\"$exe\" page.htm" "$work/readonly"
check "a read-only file: exit 1" test "$status" = 1
check "a read-only file: said so" test "$out" = 'skarvel: Файл "page.htm" только для чтения. Файл не изменён'
check "a read-only file: unchanged, no backup" \
  test "$(ls -A "$work/readonly")" = page.htm
check "a read-only file: byte for byte as it was" cmp -s "$work/readonly/page.htm" "$root/tests/data/sample.html"

fresh "$work/mixed" good.htm
drive run "\"$exe\" missing.htm good.htm" "$work/mixed"
check "a failure does not stop the next file" test "$status" = 1 -a -e "$work/mixed/BackUp - good.htm"

drive run-alone "\"$exe\" \"$(winpath "$work/missing/nothing.htm")\""
check "with no console the error is a message box" \
  test "$status-$out" = "1-box: Skarvel 1.1: Файл \"$(winpath "$work/missing/nothing.htm")\" не найден!"

# Help with no console: a box, laid out for it, without the options that
# write to a console or that this build refuses.
drive run-alone "\"$exe\" /?" "$work" "$(winpath "$shots/help-box.bmp")"
check "/? with no console: exit 0" test "$status" = 0
check "/? with no console: a box with the help" \
  grep -q '^box: Skarvel 1.1: Использование: skarvel \[ПАРАМЕТР\]\.\.\. \[ФАЙЛ\]\.\.\.$' <<<"$out"
check "/? with no console: a line to each option, for the box to wrap" \
  grep -qx -- '• -r, --recursive: обходить названные папки со всеми вложенными; страницы — файлы .htm, .html, .shtm, .shtml и .xhtml, кроме "BackUp - \*"; ссылки на папки не обходятся' <<<"$out"
check "/? with no console: no options that need a console or compressors" \
  test -z "$(grep -e '--stdout' -e '--json' -e '--precompress' <<<"$out")"
drive run "\"$exe\" /?"
check "/? in a console: the terminal's columns" grep -q '^  -r, --recursive   обходить' <<<"$out"
check "/? in a console: no option this build refuses" test -z "$(grep -e '--precompress' <<<"$out")"
drive run-alone "\"$exe\" --bogus"
check "a wrong command line with no console: exit 2, a box that points to /?" \
  test "$status-$out" = "2-box: Skarvel 1.1: неизвестный параметр \"--bogus\"
Подробнее: skarvel /?"

mkdir -p "$work/image"
printf '\211PNG\r\n\032\n\0\0\0\rIHDR  x  y' > "$work/image/logo.png"
cp "$work/image/logo.png" "$work/logo-original.png"
drive run "\"$exe\" logo.png" "$work/image"
check "a file that is no page (an image): exit 1, said so" \
  test "$status-$out" = "1-skarvel: Файл \"logo.png\" содержит двоичные данные, как рисунок или архив, а не HTML-страница. Файл не изменён"
check "a file that is no page: untouched, no backup" \
  test "$(ls -A "$work/image")" = logo.png -a "$(cmp "$work/image/logo.png" "$work/logo-original.png" && echo same)" = same

echo "== the user's file is safe"
sample="$root/tests/data/sample.html"
fresh "$work/attributes" page.htm
run_driver "$work" attributes "$(winpath "$work/attributes/page.htm")" ha
check "hidden and archive attributes can be set" test "$status" = 0
drive run "\"$exe\" page.htm" "$work/attributes"
check "a hidden file is compacted" test "$status" = 0
run_driver "$work" attributes "$(winpath "$work/attributes/page.htm")"
check "hidden and archive attributes are kept: $out" test "$status-$out" = "0-h-a-"
check "the backup holds the original" cmp -s "$work/attributes/BackUp - page.htm" "$sample"

fresh "$work/again" page.htm
drive run "\"$exe\" page.htm" "$work/again"
drive run "\"$exe\" page.htm page.htm" "$work/again"
check "a second run succeeds and keeps the original in the backup" \
  test "$status" = 0 -a "$(cmp "$work/again/BackUp - page.htm" "$sample" && echo same)" = same
check "a second run leaves nothing else" test "$(ls -A "$work/again" | wc -l)" = 2

fresh "$work/restore" page.htm
touch -d '2001-02-03 04:05:06' "$work/restore/page.htm"
drive run "\"$exe\" page.htm" "$work/restore"
drive run "\"$exe\" --restore page.htm" "$work/restore"
check "a restore puts the original back: exit 0" test "$status" = 0
check "a restore puts the original back, with its time" \
  test "$(cmp "$work/restore/page.htm" "$sample" && stat -c %Y "$work/restore/page.htm")" = \
  "$(date -d '2001-02-03 04:05:06' +%s)"
drive run "\"$exe\" page.htm" "$work/restore"
echo '<p>edited since</p>' > "$work/restore/page.htm"
drive run "\"$exe\" --restore page.htm" "$work/restore"
check "a restore keeps a page edited since it was compacted" \
  test "$status-$(cat "$work/restore/page.htm")" = "1-<p>edited since</p>"

fresh "$work/held" page.htm
printf '%s' "\"$exe\" page.htm" > "$work/cmd.txt"
run_driver "$work/held" hold "$(winpath "$work/held/page.htm")" "$(winpath "$work/cmd.txt")"
check "a file another program holds is busy" test "$status" = 1
check "a file another program holds: said so" grep -q 'занят' <<<"$out"
check "a file another program holds: unchanged, no backup" \
  test "$(ls -A "$work/held")" = page.htm -a "$(cmp "$work/held/page.htm" "$sample" && echo same)" = same

mkdir -p "$work/linked/site"
cp "$sample" "$work/linked/site/real.htm"
ln -s site/real.htm "$work/linked/link.htm"
drive run "\"$exe\" link.htm" "$work/linked"
check "a link is followed: exit 0, the link stays a link" test "$status" = 0 -a -L "$work/linked/link.htm"
check "a link is followed: the file it leads to is compacted" \
  test "$(cmp -s "$work/linked/site/real.htm" "$sample" && echo same)" = ""
check "a link is followed: its backup is a file of its own with the original" \
  test ! -L "$work/linked/BackUp - link.htm" -a \
  "$(cmp "$work/linked/BackUp - link.htm" "$sample" && echo same)" = same

mkdir -p "$work/closed"
yes "$(cat "$sample")" | head -c 150000000 > "$work/closed/big.htm"
cp "$work/closed/big.htm" "$work/big-original.htm"
drive close-progress "\"$exe\" big.htm" "$work/closed"
check "closing the progress window ends the run with status 1" test "$status" = 1
check "closing the progress window leaves nothing behind: $(ls -A "$work/closed" | tr '\n' ' ')" \
  test "$(ls -A "$work/closed")" = big.htm
check "closing the progress window leaves the file as it was" \
  cmp -s "$work/closed/big.htm" "$work/big-original.htm"
rm -rf "$work/closed" "$work/big-original.htm"

echo "== replaces that fail as Windows' can"
run_program "$work" "$windows/skarvel_replace_failures.exe" "$(winpath "$work/replace")"
printf '%s\n' "$out" | sed 's/^/  /'
check "every failed replace leaves the page's text under its name or says where it is" \
  test "$status" = 0
rm -rf "$work/replace"

echo "== progress window"
mkdir -p "$work/big"
yes "$(cat "$root/tests/data/sample.html")" | head -c 150000000 > "$work/big/big.htm"
drive progress "\"$exe\" big.htm" "$work/big" "$(winpath "$work/big/progress.bmp")"
printf '%s\n' "$out" | sed 's/^/  /'
check "the progress window checks passed" test "$status" = 0
[ -e "$work/big/progress.bmp" ] && convert-im6.q16 "$work/big/progress.bmp" "$shots/progress.png"
rm -rf "$work/big"

# Several long pages: the window moves while they are compacted, not only
# once their batch is in place at the end.
mkdir -p "$work/many"
for name in a b c d; do
  yes "$(cat "$root/tests/data/sample.html")" | head -c 60000000 > "$work/many/$name.htm"
done
drive progress "\"$exe\" a.htm b.htm c.htm d.htm" "$work/many" "$(winpath "$work/many/progress.bmp")"
printf '%s\n' "$out" | sed 's/^/  /'
check "several pages: the progress window checks passed" test "$status" = 0
check "several pages: the window showed the run part done" \
  grep -Eq '^blocks seen:.* [1-9]( |$)' <<<"$out"
[ -e "$work/many/progress.bmp" ] && convert-im6.q16 "$work/many/progress.bmp" "$shots/progress-many.png"
rm -rf "$work/many"

echo "== main window"
win="$work/window"
fresh "$win" good.htm Case.htm readonly.htm dropped.htm
mkdir -p "$win/folder"
chmod 444 "$win/readonly.htm"
touch "$windows/marker.html"
run_driver "$win" window "$exe" "$(winpath "$win")" "$(winpath "$shots")"
printf '%s\n' "$out" | sed 's/^/  /'
check "the main window checks passed" test "$status" = 0
rm -f "$windows/marker.html"
expected="$work/expected"
fresh "$expected" good.htm Case.htm
(cd "$expected" && "$native" good.htm Case.htm)
check "window mode: the file is the portable program's" cmp -s "$win/good.htm" "$expected/good.htm"
check "window mode: the backup is the untouched file" \
  cmp -s "$win/BackUp - good.htm" "$expected/BackUp - good.htm"
check "window mode: the file in other letter case keeps its name and is compacted" \
  cmp -s "$win/Case.htm" "$expected/Case.htm"
check "window mode: the read-only file is unchanged" \
  cmp -s "$win/readonly.htm" "$root/tests/data/sample.html"
for picture in "$shots"/*.bmp; do
  [ -e "$picture" ] && convert-im6.q16 "$picture" "${picture%.bmp}.png" && rm "$picture"
done

echo "$failures failed"
[ "$failures" = 0 ]
