#!/bin/bash
# Installs Skarvel under Wine with its installer, as a user would and
# silently, runs the Explorer commands it registers, upgrades it, and
# uninstalls it: nothing of ours may be left, and no page or backup may go.
#   installer_tests.sh NATIVE_SKARVEL WINDOWS_BUILD_DIR
set -u

native=$(realpath "$1")
windows=$(realpath "$2")
root=$(realpath "$(dirname "$0")/../..")
work="$root/build/wintest-setup"
shots="$root/build/screenshots"

# shellcheck source=tests/win/wine_session.sh
. "$root/tests/win/wine_session.sh"

rm -rf "$work"
mkdir -p "$work" "$shots"

setup=$(ls "$windows"/skarvel-*-win64-setup.exe)
version=$(basename "$setup" | sed 's/^skarvel-\(.*\)-win64-setup\.exe$/\1/')
user_dir="$WINEPREFIX/drive_c/users/$(id -un)"
app="$user_dir/AppData/Local/Programs/Skarvel"
menu="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Skarvel.lnk"
send_to="$user_dir/AppData/Roaming/Microsoft/Windows/SendTo/Skarvel.lnk"
classes='HKCU\Software\Classes'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Skarvel'
page_verb='shell\Skarvel.Compact'
folder_verb='Directory\shell\Skarvel.CompactFolder'
extensions=".htm .html .shtml .xhtml"

has_key() { "$wine" reg query "$1" >/dev/null 2>&1; }
value_of() {  # value_of KEY [NAME]: the text value NAME of HKCU\KEY, or its default
  "$wine" "$driver" value "${1#HKCU\\}" "${@:2}" 2>/dev/null | tr -d '\r'
}
# Every file in the user's profile, and every key of ours: what the
# uninstaller must bring back. Temporary files are left out: the uninstaller
# runs from a copy of itself there, which goes when Windows next starts.
state() {
  (cd "$user_dir" && find . \( -path ./Temp -o -path ./AppData/Local/Temp \) -prune -o -print |
    sort)
  for key in "$uninstall_key" "$classes\\$folder_verb" "$classes\\SystemFileAssociations"; do
    has_key "$key" && echo "key: $key"
  done
}
uninstall_silently() {
  run_program "$work" "$app/uninstall.exe" /S
  # The uninstaller runs on from a copy of itself, so that it can remove itself.
  "$wineserver" -w
}

check "the installer is under 1 MB: $(stat -c %s "$setup") bytes" \
  test "$(stat -c %s "$setup")" -lt 1048576

# An earlier test run that failed may have left an installation.
[ -x "$app/uninstall.exe" ] && uninstall_silently
# Windows makes the user's Programs folder, which other programs share; a
# new Wine prefix has none until something installs there.
mkdir -p "$(dirname "$app")"
before=$(state)

echo "== silent install"
run_program "$work" "$setup" /S
check "a silent install succeeds" test "$status" = 0
check "the program is installed as built" cmp -s "$app/skarvel.exe" "$windows/skarvel.exe"
check "the licence and the uninstaller are beside it" \
  test -s "$app/LICENSE.txt" -a -s "$app/uninstall.exe"
check "a Start-menu shortcut" test -s "$menu"
check "a Send To entry" test -s "$send_to"
installed_exe="C:\\users\\$(id -un)\\AppData\\Local\\Programs\\Skarvel\\skarvel.exe"
for extension in $extensions; do
  key="$classes\\SystemFileAssociations\\$extension\\$page_verb"
  check "the page command on $extension: \"Сжать\"" test "$(value_of "$key")" = "Сжать"
  check "the page command on $extension: the program on the page" \
    test "$(value_of "$key\\command")" = "\"$installed_exe\" \"%1\""
done
check "the folder command: \"Сжать страницы в папке\"" \
  test "$(value_of "$classes\\$folder_verb")" = "Сжать страницы в папке"
check "the folder command: the program on the folder and all in it" \
  test "$(value_of "$classes\\$folder_verb\\command")" = "\"$installed_exe\" -r \"%1\""
check "an entry in Apps & features, of this version" \
  test "$(value_of "$uninstall_key" DisplayVersion)" = "$version"
check "its uninstaller runs silently with /S" \
  grep -q 'uninstall.exe" /S$' <<<"$(value_of "$uninstall_key" QuietUninstallString)"

echo "== the commands, run as Explorer runs them"
for extension in $extensions; do
  fresh "$work/page$extension" "Страница$extension"
  run_driver "$work" verb "SystemFileAssociations\\$extension\\$page_verb" \
    "$(winpath "$work/page$extension/Страница$extension")"
  check "\"Сжать\" on a $extension page: exit 0, nothing shown" test "$status-$out" = "0-"
  check "\"Сжать\" on a $extension page: the portable program's page and backup" \
    same_as_native "$work/page$extension" "Страница$extension"
done

mkdir -p "$work/site/docs" "$work/expected-site/docs"
for place in site expected-site; do
  cp "$root/tests/data/sample.html" "$work/$place/index.html"
  cp "$root/tests/data/sample.html" "$work/$place/docs/Мой раздел.htm"
  printf 'not a page\n' > "$work/$place/notes.txt"
done
(cd "$work" && "$native" -r expected-site)
run_driver "$work" verb "$folder_verb" "$(winpath "$work/site")"
check "\"Сжать страницы в папке\": exit 0, nothing shown" test "$status-$out" = "0-"
check "\"Сжать страницы в папке\": every page in it, as the portable program's -r" \
  diff -r "$work/expected-site" "$work/site"

echo "== an install over an earlier version"
"$wine" reg add "$uninstall_key" /v DisplayVersion /d 1.0 /f >/dev/null 2>&1
cp "$root/LICENSE" "$app/skarvel.exe"
run_program "$work" "$setup" /S
check "the upgrade succeeds" test "$status" = 0
check "the upgrade replaces the program" cmp -s "$app/skarvel.exe" "$windows/skarvel.exe"
check "the upgrade's entry is of this version" \
  test "$(value_of "$uninstall_key" DisplayVersion)" = "$version"

echo "== silent uninstall"
uninstall_silently
check "the uninstall succeeds" test "$status" = 0
check "nothing of ours is left: $(diff <(echo "$before") <(state) | grep '^>' | tr '\n' ' ')" \
  test "$before" = "$(state)"
check "pages and their backups stay" \
  test -e "$work/site/index.html" -a -e "$work/site/BackUp - index.html" \
  -a -e "$work/page.html/BackUp - Страница.html"

echo "== the installer's pages"
run_driver "$work" setup-pages "$(winpath "$setup")" "$(winpath "$shots")"
printf '%s\n' "$out" | sed 's/^/  /'
check "the installer's pages, page by page: $(grep -c '^page ' <<<"$out") of them" \
  test "$status" = 0 -a "$(grep -c '^page ' <<<"$out")" = 5
check "installed through its pages" cmp -s "$app/skarvel.exe" "$windows/skarvel.exe"
uninstall_silently
check "uninstalled again, nothing left" test "$before" = "$(state)"
for picture in "$shots"/setup-*.bmp; do
  [ -e "$picture" ] && convert-im6.q16 "$picture" "${picture%.bmp}.png" && rm "$picture"
done

echo "$failures failed"
[ "$failures" = 0 ]
