#!/usr/bin/env bash
# The layer check fails on an include planted in each kind of row of the
# table (a folder, a pattern; a quoted include, an angled one), on a folder
# the table has no row for, and on a table that names a system it does not
# know; the tree as it is passes. Each case runs on a copy of the sources.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

copy() {  # a fresh copy of what the check reads
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree/docs" "$scratch/tree/scripts"
  local folder
  for folder in $(sed -n 's/^checked_folders=(\(.*\))$/\1/p' "$source_dir/scripts/check-layers.sh"); do
    cp -r "$source_dir/$folder" "$scratch/tree/"
  done
  cp "$source_dir/docs/architecture.md" "$scratch/tree/docs/"
  cp "$source_dir/scripts/check-layers.sh" "$scratch/tree/scripts/"
}

failures=0
expect_refusal() {  # what, the message the check must give
  local output
  if output=$(bash "$scratch/tree/scripts/check-layers.sh" "$scratch/tree" 2>&1); then
    echo "FAIL: $1: the check passed" >&2
    failures=$((failures + 1))
  elif [[ $output != *"$2"* ]]; then
    echo "FAIL: $1: the check said: $output" >&2
    echo "      expected it to say: $2" >&2
    failures=$((failures + 1))
  fi
}

copy
if ! output=$(bash "$scratch/tree/scripts/check-layers.sh" "$scratch/tree" 2>&1); then
  echo "FAIL: the tree as it is: $output" >&2
  exit 1
fi

# file to plant in | the include | what the check must say
cases=(
  'hosts/web/web_host.cpp|#include "game/game.h"|hosts/web/web_host.cpp:1: may not include "game/game.h"'
  'hosts/scripted/scripted_host.cpp|#include "app/run/replay_check.h"|hosts/scripted/scripted_host.cpp:1: may not include "app/run/replay_check.h"'
  'hosts/replay/playback_host.cpp|#include "hosts/real/real_host.h"|hosts/replay/playback_host.cpp:1: may not include "hosts/real/real_host.h"'
  'app/scores/score_table.cpp|#include "platform/screen.h"|app/scores/score_table.cpp:1: may not include "platform/screen.h"'
  'app/web/page_sink.cpp|#include "hosts/real/real_host.h"|app/web/page_sink.cpp:1: may not include "hosts/real/real_host.h"'
  'app/replay/game_recorder.cpp|#include "app/scores/score_keeper.h"|app/replay/game_recorder.cpp:1: may not include "app/scores/score_keeper.h"'
  'game/fleet.cpp|#include <unistd.h>|game/fleet.cpp:1: may not include <unistd.h>'
  'game/fleet.cpp|#include "hosts/terminal/utf8.h"|game/fleet.cpp:1: may not include "hosts/terminal/utf8.h"'
  'platform/console.cpp|#include <stdio.h>|platform/console.cpp:1: may not include <stdio.h>'
  'hosts/terminal/utf8.cpp|#include <curses.h>|hosts/terminal/utf8.cpp:1: may not include <curses.h>'
  'hosts/sound/square_wave.cpp|#include <SDL.h>|hosts/sound/square_wave.cpp:1: may not include <SDL.h>'
  'hosts/sound/tone_schedule.cpp|#include "hosts/sound/sdl_api.h"|hosts/sound/tone_schedule.cpp:1: may not include "hosts/sound/sdl_api.h"'
  'hosts/sound/sdl_device.cpp|#include <curses.h>|hosts/sound/sdl_device.cpp:1: may not include <curses.h>'
  'hosts/real/real_host.cpp|#include <emscripten.h>|hosts/real/real_host.cpp:1: may not include <emscripten.h>'
  'game/fleet.cpp|#include "tests/game/harness.h"|game/fleet.cpp:1: includes "tests/game/harness.h", which no row'
  'hosts/elsewhere/new_host.h|#include "platform/host.h"|hosts/elsewhere/: no row of docs/architecture.md'
)
for c in "${cases[@]}"; do
  IFS='|' read -r file include message <<<"$c"
  copy
  mkdir -p "$scratch/tree/${file%/*}"
  touch "$scratch/tree/$file"
  { echo "$include"; cat "$scratch/tree/$file"; } >"$scratch/tree/$file.new"
  mv "$scratch/tree/$file.new" "$scratch/tree/$file"
  expect_refusal "$include in $file" "$message"
done

copy
sed -i 's/^\(| `game\/` .*\)| `platform\/`; C++ |$/\1| `platform\/`; C++, Qt |/' "$scratch/tree/docs/architecture.md"
grep -q 'C++, Qt' "$scratch/tree/docs/architecture.md" || {
  echo "FAIL: the game's row was not found to change" >&2
  exit 1
}
expect_refusal "a system the check does not know" "names 'Qt', which is no system the check knows"

if ((failures > 0)); then
  echo "$failures of $((${#cases[@]} + 1)) planted faults were not refused as they should be" >&2
  exit 1
fi
echo "the layer check refused all $((${#cases[@]} + 1)) planted faults"
