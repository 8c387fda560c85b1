#!/bin/sh
# The page's JavaScript, its tests and the web benchmark through ESLint and
# Prettier (tests/web's packages, npm ci), from the top of the tree.
set -eu
cd "$(dirname "$0")/../.."
bin=tests/web/node_modules/.bin
files="hosts/web/page/*.js tests/web/*.mjs tests/web/unit/*.mjs bench/measure-web.mjs"
# shellcheck disable=SC2086 # the globs are meant to expand
"$bin/eslint" --config tests/web/eslint.config.mjs --max-warnings 0 $files
# shellcheck disable=SC2086
"$bin/prettier" --config tests/web/prettier.config.mjs --check $files
