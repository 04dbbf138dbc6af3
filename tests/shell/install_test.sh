#!/bin/bash
# cmake --install into a scratch prefix, twice, with the settings edited in between: the edited
# pindrel.ini is kept and the new sample goes beside it.
# Usage: install_test.sh BUILD_DIRECTORY
set -u
build=$1
tmp=$(mktemp -d) && trap 'rm -rf "$tmp"' EXIT
source "$(cd "$(dirname "$0")" && pwd)/check.sh"

settings=$tmp/lib/pindrel/pindrel.ini
cmake --install "$build" --prefix "$tmp" >/dev/null
check "the sample installed" "$(test -f "$settings" && echo yes)" yes
cmake --install "$build" --prefix "$tmp" >/dev/null
check "an unedited sample is no edit" "$(test -e "$settings.sample" || echo none)" none

printf '[Mine]\ntitel=My own\nlocatie=/bin/true\nfolder=Mine\n' > "$settings"
out=$(cmake --install "$build" --prefix "$tmp")
check "the edited settings kept" "$(cat "$settings")" $'[Mine]\ntitel=My own\nlocatie=/bin/true\nfolder=Mine'
check "the new sample beside them" "$(cmp -s "$settings.sample" "$(dirname "$0")/../../examples/pindrel.ini" && echo same)" same
check "the install says so" "$(grep -c "Kept: $settings" <<<"$out")" 1
check "the program runs its section" \
  "$(HOME=$tmp/home "$tmp/bin/pindrel" Mine 2>&1; echo "status $?")" "status 0"
finish
