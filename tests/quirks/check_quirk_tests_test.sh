#!/usr/bin/env bash
# The check of the tests docs/quirks.md names refuses a name ctest does not
# list, a test named in a file that does not define it, a parameterised
# test with no instance, a missing file and a node test its file does not
# have; the document as it is passes.
#   check_quirk_tests_test.sh BUILD
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
check=$source_dir/scripts/check-quirk-tests.sh

if ! output=$(bash "$check" "$build" "$source_dir/docs/quirks.md" 2>&1); then
  echo "FAIL: the document as it is: $output" >&2
  exit 1
fi

# a reference | what the check must say
cases=(
  '`tests/game/hits_test.cpp: TankerOnLane4.NoSuchTest`|names TankerOnLane4.NoSuchTest, which ctest does not list'
  '`tests/game/fleet_test.cpp: TankerOnLane4.AShipMovingOntoTheTorpedosCellIsHit`|in tests/game/fleet_test.cpp, which does not define it'
  '`tests/game/sight_test.cpp: Keys/SightTravel.NoSuchTest/*`|names Keys/SightTravel.NoSuchTest/*, which ctest does not list'
  '`tests/game/no_such_test.cpp: Suite.Test`|names tests/game/no_such_test.cpp, which does not exist'
  '`tests/web/page.test.mjs: no such test of the page`|names '"'"'no such test of the page'"'"' in tests/web/page.test.mjs, which its suite does not list'
)
failures=0
for c in "${cases[@]}"; do
  reference=${c%%|*}
  message=${c#*|}
  { cat "$source_dir/docs/quirks.md"; echo "$reference"; } >"$scratch/quirks.md"
  if output=$(bash "$check" "$build" "$scratch/quirks.md" 2>&1); then
    echo "FAIL: $reference: the check passed" >&2
    failures=$((failures + 1))
  elif [[ $output != *"$message"* ]]; then
    echo "FAIL: $reference: the check said: $output" >&2
    failures=$((failures + 1))
  fi
done
((failures == 0)) || exit 1
echo "the quirks check refused all ${#cases[@]} planted names"
