#!/usr/bin/env bash
# Every test docs/quirks.md names exists: its file, and the test itself in
# its suite's own listing: the C++ suites' through `ctest -N` in a built
# tree (and defined in the file named), the node suites'
# (tests/**/*.test.mjs) among the file's test() calls. A name ending in "/*" stands for every
# instance of a parameterised test, of which there must be one at least.
#   scripts/check-quirk-tests.sh [BUILD [DOCUMENT]]
#   (the built tree, build by default; the document, docs/quirks.md)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
document=${2:-docs/quirks.md}

[[ -f $build/CTestTestfile.cmake ]] || {
  echo "$build is no built tree with tests: build it first (make test)" >&2
  exit 2
}
ctest_names=$(ctest --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p')
[[ -n $ctest_names ]] || {
  echo "ctest lists no tests in $build" >&2
  exit 2
}

# The names of a node suite's tests: its test() calls' first arguments, as
# `node --test` reports them (running the suite to list it would start its
# browser).
declare -A node_names
node_listing() {
  local file=$1
  [[ -v node_names[$file] ]] && return
  node_names[$file]=$(grep -oE "\<test\((['\"\`])[^'\"\`]*\1" "$file" | sed -E "s/^test\(.//; s/.$//" || true)
}

status=0
count=0
while IFS= read -r reference; do
  file=${reference%%: *}
  name=${reference#*: }
  count=$((count + 1))
  if [[ ! -f $file ]]; then
    echo "$document names $file, which does not exist" >&2
    status=1
    continue
  fi
  case $file in
    *.test.mjs)
      node_listing "$file"
      grep -qxF -- "$name" <<<"${node_names[$file]}" || {
        echo "$document names '$name' in $file, which its suite does not list" >&2
        status=1
      } ;;
    *.cpp)
      if [[ $name == */\* ]]; then
        found=$(grep -cF -- "${name%\*}" <<<"$ctest_names" || true)
      else
        found=$(grep -cxF -- "$name" <<<"$ctest_names" || true)
      fi
      # The suite and the test are the file's own, not another's of the same name.
      plain=${name%/\*}
      plain=${plain#*/}
      suite=${plain%%.*}
      test=${plain#*.}
      test=${test%%/*}
      if ((found == 0)); then
        echo "$document names $name, which ctest does not list" >&2
        status=1
      elif ! grep -qE "TEST(_F|_P)?\($suite, *$test\)" "$file"; then
        echo "$document names $name in $file, which does not define it" >&2
        status=1
      fi ;;
    *)
      echo "$document names $file: $name, of no suite the check knows" >&2
      status=1 ;;
  esac
done < <(grep -o '`tests/[^`]*: [^`]*`' "$document" | tr -d '`')

((count > 0)) || {
  echo "$document names no tests" >&2
  exit 1
}
((status == 0)) && echo "quirks: all $count tests that $document names exist"
exit $status
