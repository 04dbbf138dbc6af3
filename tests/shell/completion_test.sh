#!/bin/bash
# Bash completion of section names in a real bash: what it offers for a fixture with odd section
# names, and that the real pindrel finds each section it offers.
# Usage: completion_test.sh BUILD_OUTPUT_DIRECTORY COMPLETION_FILE
set -u
build=$1 completion=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
tmp=$(mktemp -d) && trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/real" "$tmp/bin" "$tmp/home"
cp "$build/pindrel" "$build/libstkit432.so" "$tmp/real/"
ln -s ../real/pindrel "$tmp/bin/pindrel"
section() { printf '%s\ntitel=%s\nlocatie=/bin/true\nfolder=G\n' "$1" "$2"; }
{
  printf '\xef\xbb\xbf'
  section '[My App]' 'one'
  section '  [  spaced name  ]  trailing text' 'two'
  section '[UPPER]' 'three'
  section '[upper]' 'never read'
  section '[tab	inside]' 'four'
  section '[it'"'"'s "quoted" $x]' 'five'
  printf '[unclosed\ntitel=x\n'
  section '[last]bracket] note' 'seven'
  printf 'noheader=1\r\n[Cr Lf]\r\ntitel=six\r\nlocatie=/bin/true\r\nfolder=G\r\n'
} > "$tmp/real/pindrel.ini"

source "$(cd "$(dirname "$0")" && pwd)/check.sh"

complete_command() {  # prints the completions for the command and words given, one per line
  PATH="$tmp/bin:$PATH" bash --norc --noprofile -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _pindrel
    printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@"
}
complete_words() { complete_command pindrel "$@"; }

check "registered" "$(PATH="$tmp/bin:$PATH" bash --norc -c "source '$completion'; complete -p pindrel")" \
  "complete -F _pindrel pindrel"
all_names=$(printf '%s\n' 'My\ App' 'spaced\ name' UPPER "\$'tab\\tinside'" \
  "it\\'s\\ \\\"quoted\\\"\\ \\\$x" 'last\]bracket' 'Cr\ Lf')
check "all names" "$(complete_words '')" "$all_names"
check "a prefix" "$(complete_words 'My')" 'My\ App'
check "the second word" "$(complete_words My A)" 'App'
check "no match" "$(complete_words zzz)" ""
check "ASCII case ignored" "$(complete_words 'my')" 'My\ App'
check "inside double quotes" "$(complete_words '"My')" 'My App'
check "inside single quotes" "$(complete_words "'spa")" 'spaced name'
check "a quote inside double quotes" "$(complete_words '"it')" 'it'"'"'s \"quoted\" \$x'

# The settings beside the pindrel typed, whether a path, a link to it, or a name on PATH.
mkdir -p "$tmp/other"
cp "$build/pindrel" "$tmp/other/"
printf '[Other Only]\ntitel=x\n' > "$tmp/other/pindrel.ini"
ln -s ../other/pindrel "$tmp/real/link-to-other"
check "a path typed" "$(complete_command "$tmp/other/pindrel" '')" 'Other\ Only'
check "a link typed" "$(complete_command "$tmp/real/link-to-other" '')" 'Other\ Only'
printf '[From Option]\ntitel=x\n' > "$tmp/chosen.ini"
check "the file of --file" "$(complete_words --no-box --file "$tmp/chosen.ini" '')" 'From\ Option'
check "options" "$(complete_words --re)" "--remove"
check "after options" "$(complete_words --system --remove My)" 'My\ App'
check "after options with values" "$(complete_words --owner fleet --destdir "$tmp" My)" 'My\ App'
mkdir -p "$tmp/stage-root"
check "a directory for --destdir" "$(complete_words --destdir "$tmp/stage-")" "$tmp/stage-root"
check "a file for --file" "$(complete_words --file "$tmp/chosen.i")" "$tmp/chosen.ini"
check "no options after --" "$(complete_words --check -- --re)" ""
check "a relative path typed" "$(cd "$tmp" && complete_command ./other/pindrel O)" 'Other\ Only'

# The UTF-16 LE form of the same file (its byte order mark from the UTF-8 one) gives the same names.
iconv -f UTF-8 -t UTF-16LE < "$tmp/real/pindrel.ini" > "$tmp/utf16"
cp "$tmp/real/pindrel.ini" "$tmp/utf8" && mv "$tmp/utf16" "$tmp/real/pindrel.ini"
check "UTF-16 LE" "$(complete_words '')" "$all_names"
mv "$tmp/utf8" "$tmp/real/pindrel.ini"

# Each name offered is a section that pindrel finds: no "not found", a link made.
while IFS= read -r offered; do
  eval "words=($offered)"
  out=$(cd "$tmp" && HOME="$tmp/home" LC_ALL=C.UTF-8 "$tmp/bin/pindrel" "${words[@]}" 2>&1)
  check "pindrel finds [${words[*]}]" "$? $out" "0 "
done < <(complete_words '')

finish
