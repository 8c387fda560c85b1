#!/bin/sh
# The page's suite as ctest runs it: skipped, saying why, on a machine
# without the web set-up (make web-test builds the site and installs it).
here=$(dirname "$0")
site=${KORVAND_SITE:-$here/../../build-web/site}
chromium=${KORVAND_CHROMIUM:-/usr/bin/chromium}
skip() {
  echo "web suite skipped: $1 (make web-test sets it up and runs it)"
  exit 77
}
[ -f "$site/index.html" ] || skip "the site is not built in $site"
[ -d "$here/node_modules/playwright-core" ] || skip "tests/web has no node_modules (npm ci)"
[ -x "$chromium" ] || skip "there is no Chromium at $chromium"
command -v node >/dev/null || skip "there is no node"
cd "$here" && exec node --test --test-concurrency=1 ./*.test.mjs
