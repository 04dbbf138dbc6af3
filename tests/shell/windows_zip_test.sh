#!/bin/bash
# The Windows release archives as a user gets them: made by scripts/make-windows-zips, each
# unzipped into C:\Program Files\pindrel of a fresh Wine prefix, where the shipped sample runs,
# lists and is removed again; and what each file carries (stripped, version, manifest).
set -u -o pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../.."
zips=$(scripts/make-windows-zips) || { echo "windows zips: the archives did not build"; exit 1; }
tmp=$(mktemp -d)
trap 'for p in "$tmp"/prefix-*; do WINEPREFIX=$p wineserver -k 2>/dev/null; done; rm -rf "$tmp"' EXIT
source "$here/check.sh"
export WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
unset DISPLAY WAYLAND_DISPLAY

for zip in $zips; do
  name=$(basename "$zip" .zip)
  check "$name: its checksum" "$(cd "$(dirname "$zip")" && sha256sum -c "$name.zip.sha256" 2>&1)" \
    "$name.zip: OK"
  check "$name: in SHA256SUMS" \
    "$(cd "$(dirname "$zip")" && sha256sum -c SHA256SUMS 2>&1 | grep -x "$name.zip: OK")" \
    "$name.zip: OK"
  check "$name: its files" "$(unzip -Z1 "$zip" | sort | tr '\n' ' ')" \
    "LICENSE.txt README.txt STKIT432.DLL pindrel.com pindrel.exe pindrel.ini "
  export WINEPREFIX=$tmp/prefix-$name HOME=$tmp/home-$name
  mkdir -p "$HOME"
  scripts/wine-prefix || exit 1
  folder="$WINEPREFIX/drive_c/Program Files/pindrel"
  mkdir -p "$folder" && unzip -q "$zip" -d "$folder"
  exe="C:\\Program Files\\pindrel\\pindrel.exe"
  check "$name: stripped" "$(($(stat -c %s "$folder/pindrel.exe") < 3000000))" 1
  check "$name: version" "$(strings -el "$folder/pindrel.exe" | grep -A1 -x ProductVersion | tail -1)" \
    "$(sed -n 's/^project(pindrel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
  check "$name: the toolkit's version" \
    "$(strings -el "$folder/STKIT432.DLL" | grep -A1 -x OriginalFilename | tail -1)" STKIT432.DLL
  check "$name: manifest" "$(strings "$folder/pindrel.exe" | grep -c 'level="asInvoker"')" 1
  user=$(ls "$WINEPREFIX/drive_c/users" | grep -vx Public | head -1)
  link="$WINEPREFIX/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Pindrel Samples/Notepad.lnk"
  out=$(wine "$exe" Sample 2>&1)
  check "$name: the sample runs" "$? $out" "0 "
  out=$(cd "$folder" && wine cmd /c pindrel --version 2>&1 | tr -d "\r")
  check "$name: the console twin" "$out" "pindrel $(sed -n 's/^project(pindrel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
  check "$name: its shortcut" "$(test -f "$link" && echo yes)" yes
  check "$name: listed" "$(wine "$exe" --list 2>&1 | grep -c '^\[Sample\] installed')" 1
  out=$(wine "$exe" --remove Sample 2>&1 | tr -d "\r")
  check "$name: removed" "$? $out" "0 removed: [Sample]"
  check "$name: its shortcut gone" "$(test -e "$link" && echo there)" ""
  wineserver -k 2>/dev/null
done
finish
