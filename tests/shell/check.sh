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
# For the package's tests: the package that scripts/make-deb builds, in $deb, and a scratch folder,
# $tmp, removed when the test ends; a package that does not build ends the test, said as `$1`.
built_package() {
  deb=$(scripts/make-deb) || { echo "$1: the package did not build"; exit 1; }
  tmp=$(mktemp -d) && trap 'rm -rf "$tmp"' EXIT
}
finish() {
  echo "$((checks - failures)) passed, $failures failed"
  [[ $failures -eq 0 ]]
}
