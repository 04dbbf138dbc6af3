# The shell tests' one assertion, sourced by each: `check WHAT ACTUAL EXPECTED` counts a check and
# prints it when it fails; `finish` prints the counts and returns the test's status.
failures=0 checks=0
check() {
  checks=$((checks + 1))
  if [[ $2 != "$3" ]]; then
    printf 'FAIL %s:\n  got:  %s\n  want: %s\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  fi
}
finish() {
  echo "$((checks - failures)) passed, $failures failed"
  [[ $failures -eq 0 ]]
}
