#!/usr/bin/env bash
# Makes docs/screenshot.png: the real game in an 80 x 25 xterm on a virtual X
# display, played until a ship crosses and a torpedo climbs towards it.
#
#   scripts/screenshot.sh [BINARY] [OUTPUT]   (default build/korvand, docs/screenshot.png)
#
# The xterm runs the game inside a tmux session without a status line: tmux
# types the keys and reads the screen back, so the script knows when the
# picture is worth taking. The game is then frozen (SIGSTOP) while the xterm's
# window is captured, so the picture shows one whole frame. The game runs
# under a shell in the pane, as tmux continues a pane's own process when it
# stops.
set -euo pipefail
cd "$(dirname "$0")/.."

binary=${1:-build/korvand}
output=${2:-docs/screenshot.png}

scripts/ensure-packages.sh xvfb xterm imagemagick fonts-dejavu-core
if [[ ! -x $binary ]]; then
  [[ $binary == build/korvand ]] || { echo "no program at $binary" >&2; exit 1; }
  make build
fi
binary=$(realpath "$binary")

export LANG=C.UTF-8 LC_ALL=C.UTF-8
work=$(mktemp -d)
pids=()
game_pid=
cleanup() {
  [[ -n $game_pid ]] && kill -CONT "$game_pid" 2>/dev/null
  tmux -S "$work/tmux" kill-server 2>/dev/null || true
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to $1 seconds for a command to succeed, trying every 50 ms.
wait_for() {
  local seconds=$1
  shift
  local tries=$((seconds * 20))
  until "$@"; do
    ((--tries > 0)) || { echo "gave up waiting for: $*" >&2; return 1; }
    sleep 0.05
  done
}

screen_text() { tmux -S "$work/tmux" capture-pane -p -t shot 2>/dev/null; }
screen_shows() { screen_text | tr -d ' ' | grep -q -- "$1"; }

# The frame worth a picture: a ship in its lane and, below it, a torpedo on
# its way up, well clear of both the ship and the sight.
ship_and_torpedo() {
  screen_text | awk '
    NR >= 2 && NR <= 20 && /<Pt|Pt>|<Sub\+|\+Sub>|\\Tanker\// { ship = NR }
    NR >= 2 && NR <= 21 && /║/ { torpedo = NR }
    END { exit !(ship && torpedo > ship + 3 && torpedo <= 18) }'
}

# A virtual display of its own, numbered by the server.
Xvfb -screen 0 1280x800x24 -nolisten tcp -displayfd 3 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 10 test -s "$work/display"
DISPLAY=":$(cat "$work/display")"
export DISPLAY

# tmux's own configuration: no status line, so the game has all 25 rows.
printf 'set -g status off\nset -g default-terminal tmux-256color\n' >"$work/tmux.conf"
cat >"$work/run-game" <<EOF
#!/bin/sh
echo "\$\$" >"$work/game-pid"
exec '$binary' --mute
EOF
cat >"$work/inside-xterm" <<EOF
#!/bin/sh
echo "\$WINDOWID" >"$work/window"
exec tmux -S "$work/tmux" -u -f "$work/tmux.conf" new-session -s shot "'$work/run-game'; true"
EOF
chmod +x "$work/run-game" "$work/inside-xterm"

# The sixteen colours of the PC text screen the game was made for, so that
# its grey and its bright white differ as they should.
palette=(000000 0000aa 00aa00 00aaaa aa0000 aa00aa aa5500 aaaaaa
         555555 5555ff 55ff55 55ffff ff5555 ff55ff ffff55 ffffff)
resources=(-xrm 'XTerm*cursorBlink: false')
for i in "${!palette[@]}"; do
  resources+=(-xrm "XTerm*color$i: #${palette[i]}")
done
xterm -geometry 80x25+0+0 -fa 'DejaVu Sans Mono' -fs 12 -bg black -fg '#aaaaaa' \
  -bw 0 -b 0 +sb "${resources[@]}" -e "$work/inside-xterm" &
pids+=($!)
wait_for 10 test -s "$work/window"
wait_for 10 screen_shows PRESSANYKEY
game_pid=$(cat "$work/game-pid")
size=$(tmux -S "$work/tmux" display-message -p -t shot '#{pane_width}x#{pane_height}')
[[ $size == 80x25 ]] || { echo "the terminal is $size, not 80x25" >&2; exit 1; }

sleep 0.5  # let the title be seen
tmux -S "$work/tmux" send-keys -t shot Space
wait_for 10 screen_shows PressRETURNkeytobegin
tmux -S "$work/tmux" send-keys -t shot Enter
wait_for 10 screen_shows score

torpedo_under_way() { screen_text | sed -n '2,22p' | grep -q '║'; }
fire_if_ready() {
  torpedo_under_way || tmux -S "$work/tmux" send-keys -t shot F10
}

# A score to show: fire until something is hit, for at most 40 seconds.
for ((tick = 0; tick < 800; tick++)); do
  screen_text | head -1 | grep -q 'score *[1-9]' && break
  fire_if_ready
  sleep 0.05
done

# Fire whenever no torpedo is under way; freeze the game once the frame is
# right. A frame that turns out wrong once frozen (the check raced the game)
# lets the game go on.
for ((attempt = 0; attempt < 600; attempt++)); do
  if ship_and_torpedo; then
    kill -STOP "$game_pid"
    sleep 0.5  # the last frame reaches the xterm
    [[ $(ps -o stat= -p "$game_pid") == T* ]] || { echo "the game did not stop" >&2; exit 1; }
    ship_and_torpedo && break
    kill -CONT "$game_pid"
  else
    fire_if_ready
  fi
  sleep 0.05
done
((attempt < 600)) || { echo "no ship and torpedo seen in 30 seconds" >&2; exit 1; }

import -window "$(cat "$work/window")" "$output"
echo "wrote $output: $(identify -format '%wx%h' "$output")"
screen_text
