#!/bin/bash
# The Windows Installer packages as an admin deploys them: made by scripts/make-windows-msis, each
# installed silently by Wine's msiexec into a fresh prefix of its bitness, registered in Installed
# apps, run there with the admin's own pindrel.ini beside the program, upgraded by a later version
# with that file kept, and removed silently with nothing of the package's left.
set -u -o pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../.."
version=$(sed -n 's/^project(pindrel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
msis=$(scripts/make-windows-msis) || { echo "windows msis: the packages did not build"; exit 1; }
# The next version: Windows Installer compares the first three numbers alone.
next_version=${version%.*}.$((${version##*.} + 1))
later=$(MSI_VERSION=$next_version scripts/make-windows-msis) ||
  { echo "windows msis: the later packages did not build"; exit 1; }
tmp=$(mktemp -d)
trap 'for p in "$tmp"/prefix-*; do WINEPREFIX=$p wineserver -k 2>/dev/null; done; rm -rf "$tmp"' EXIT
source "$here/check.sh"
export WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
unset DISPLAY WAYLAND_DISPLAY

# The versions that Installed apps lists, from the prefix's registry once Wine has written it.
listed() {
  wineserver -w
  grep -A30 '^\[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\{' \
    "$WINEPREFIX/system.reg" | grep -B3 -A30 '"DisplayName"="pindrel"' |
    sed -n 's/^"DisplayVersion"="\(.*\)"$/\1/p' | sort -u | tr '\n' ' '
}

for msi in $msis; do
  name=$(basename "$msi" .msi)
  system=${name##*-}
  next=$(grep -- "-$system.msi\$" <<< "$later")
  check "$name: its checksum" "$(cd "$(dirname "$msi")" && sha256sum -c "$name.msi.sha256" 2>&1)" \
    "$name.msi: OK"
  check "$name: in SHA256SUMS" \
    "$(cd "$(dirname "$msi")" && sha256sum -c SHA256SUMS 2>&1 | grep -x "$name.msi: OK")" \
    "$name.msi: OK"
  export WINEPREFIX=$tmp/prefix-$name HOME=$tmp/home-$name
  mkdir -p "$HOME"
  [[ $system == win32 ]] && export WINEARCH=win32 || unset WINEARCH
  scripts/wine-prefix || exit 1
  folder="$WINEPREFIX/drive_c/Program Files/pindrel"
  wine msiexec /i "Z:${msi//\//\\}" /qn >/dev/null 2>&1
  check "$name: installed silently" "$?" 0
  check "$name: its files" "$(ls "$folder" 2>&1 | tr '\n' ' ')" \
    "LICENSE.txt README.txt STKIT432.DLL pindrel.com pindrel.exe pindrel.ini.sample "
  check "$name: in Installed apps" "$(listed)" "$version "
  # The admin's settings, from the sample.
  cp "$folder/pindrel.ini.sample" "$folder/pindrel.ini"
  printf '\r\n[Mine]\r\ntitel=Mine\r\nlocatie=C:\\windows\\notepad.exe\r\nfolder=Admin\r\n' \
    >> "$folder/pindrel.ini"
  out=$(wine "C:\\Program Files\\pindrel\\pindrel.com" Mine 2>&1)
  check "$name: runs" "$? $out" "0 "
  wine msiexec /i "Z:${next//\//\\}" /qn >/dev/null 2>&1
  check "$name: upgraded silently" "$?" 0
  check "$name: the later version alone in Installed apps" "$(listed)" "$next_version "
  check "$name: the admin's settings kept" "$(grep -c '^\[Mine\]' "$folder/pindrel.ini")" 1
  wine msiexec /x "Z:${next//\//\\}" /qn >/dev/null 2>&1
  check "$name: removed silently" "$?" 0
  check "$name: nothing of the package's left" "$(ls "$folder" 2>&1 | tr '\n' ' ')" "pindrel.ini "
  check "$name: gone from Installed apps" "$(listed)" ""
  wineserver -k 2>/dev/null
done
finish
