#!/bin/sh
# The page's own rules under node's test runner, no browser: skipped, saying
# why, where node or tests/web's packages are missing (npm ci sets them up).
here=$(dirname "$0")
skip() {
  echo "the page's unit tests skipped: $1"
  exit 77
}
command -v node >/dev/null || skip "there is no node"
[ -d "$here/node_modules/fake-indexeddb" ] || skip "tests/web has no node_modules (npm ci)"
cd "$here" && exec node --test unit/
