#!/usr/bin/env bash
# The real game in a detached tmux pane of 80 x 25, measured from outside:
# CPU time per second (all its threads, from /proc/PID/task/*/schedstat)
# and wakeups per second (voluntary context switches) on the title, at the
# instructions prompt, in play with no keys and with a key every 100 ms,
# and at the game-over question; the bytes per second the terminal
# receives (tmux pipe-pane); peak resident memory (VmHWM); and the time
# from start to the first drawn screen. It reads /proc and tmux only, and
# prints one line per figure.
#
# Usage: bench/measure-real.sh [--mute | --sound] [BINARY]
#   --mute   (default) the game runs with --mute
#   --sound  the game opens the sound device as SDL finds it; on a machine
#            without one, SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
#            stands in for a device that takes samples in real time
#   BINARY   the program to measure (default build-bench/korvand, which
#            `make bench` builds in Release)
# WINDOW=seconds per window (default 5); RUNS=runs of the whole sequence
# (default 3), each figure the median of the runs (peak memory the
# largest); STARTS=starts timed for the first screen (default 9, the runs'
# own starts among them).
set -euo pipefail

mode=--mute
if [[ ${1:-} == --mute || ${1:-} == --sound ]]; then
  mode=$1
  shift
fi
binary=${1:-build-bench/korvand}
window=${WINDOW:-5}
runs=${RUNS:-3}
starts=${STARTS:-9}
((starts < runs)) && starts=$runs
game_args=()
[[ $mode == --mute ]] && game_args+=(--mute)

[[ -x $binary ]] || { echo "no program at $binary (run make bench first)" >&2; exit 1; }
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 1; }

work=$(mktemp -d)
socket=korvand-measure-$$
tmx() { tmux -L "$socket" -f "$work/tmux.conf" "$@"; }
cleanup() {
  tmx kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/tmux.conf" <<'EOF'
set -g status off
set -g default-terminal tmux-256color
set -g history-limit 100
EOF

# The pane waits for one Enter, notes the time, then becomes the game, so
# the clock starts just before the program does.
cat >"$work/launch.sh" <<'EOF'
#!/usr/bin/env bash
read -r _
printf '%s\n' "$EPOCHREALTIME" >"$1"
shift
exec "$@"
EOF
chmod +x "$work/launch.sh"

micros() { local t=$EPOCHREALTIME; echo $((10#${t/./})); }
micros_of() { local t=$1; echo $((10#${t/./})); }

# A pause without a new process: a read that times out on a pipe that
# never has data.
exec {never}<> <(:)
nap() { read -r -t "$1" -u "$never" _ || true; }

pane_text() { tmx capture-pane -p -t "$1"; }
wait_for_text() {  # pane, text: up to 5 s
  local i
  for ((i = 0; i < 500; i++)); do
    pane_text "$1" | grep -qF -- "$2" && return 0
    sleep 0.01
  done
  echo "the pane never showed: $2" >&2
  exit 1
}

# The game's main thread blocked in ppoll with no timeout: a wait for a
# key, which the platform begins only after the screen has been sent.
waiting_for_key() {
  local nr a1 a2 a3 rest
  read -r nr a1 a2 a3 rest <"/proc/$1/syscall" 2>/dev/null || return 1
  [[ $nr == 271 && $a3 == 0x0 ]]
}

# Starts the game in a new window; sets pane, pid and first_screen_ms.
start_game() {
  local name=$1 log=$2 started stamp
  read -r pane pid < <(tmx new-window -d -P -F '#{pane_id} #{pane_pid}' -n "$name" \
    "exec env LANG=C.UTF-8 $work/launch.sh $work/start-$name $binary ${game_args[*]}")
  tmx pipe-pane -o -t "$pane" "cat >>$log"
  until [[ $(cut -d' ' -f3 "/proc/$pid/stat") == S ]]; do sleep 0.01; done
  rm -f "$work/start-$name"
  tmx send-keys -t "$pane" Enter
  until waiting_for_key "$pid"; do nap 0.0002; done
  stamp=$(micros)
  until [[ -s $work/start-$name ]]; do sleep 0.001; done
  started=$(micros_of "$(<"$work/start-$name")")
  first_screen_ms=$(awk -v d=$((stamp - started)) 'BEGIN { printf "%.1f", d / 1000 }')
  wait_for_text "$pane" "P R E S S   A N Y   K E Y"
}

cpu_ns() {
  local total=0 task run
  for task in /proc/$pid/task/*; do
    read -r run _ <"$task/schedstat" 2>/dev/null && total=$((total + run))
  done
  echo "$total"
}
# Voluntary context switches: each is a thread going to sleep and waking
# again (preemption by other programs is not counted).
switches() {
  local total=0 task key value
  for task in /proc/$pid/task/*; do
    while read -r key value; do
      [[ $key == voluntary_ctxt_switches: ]] && total=$((total + value))
    done <"$task/status" 2>/dev/null
  done
  echo "$total"
}

# One window: CPU, wakeups and bytes, while `keys` (a function) runs or
# the game is left alone; the figures are kept under `label`.
declare -A figures
labels=()
measure() {
  local label=$1 keys=${2:-} cpu0 sw0 b0 t0 cpu1 sw1 b1 t1
  cpu0=$(cpu_ns) sw0=$(switches) b0=$(stat -c %s "$log") t0=$(micros)
  if [[ -n $keys ]]; then
    $keys "$t0"
  else
    sleep "$window"
  fi
  sleep 0.05  # what tmux had not yet piped out
  cpu1=$(cpu_ns) sw1=$(switches) b1=$(stat -c %s "$log") t1=$(micros)
  [[ -v "figures[$label]" ]] || labels+=("$label")
  figures[$label]+=$(awk -v c=$((cpu1 - cpu0)) -v s=$((sw1 - sw0)) -v b=$((b1 - b0)) \
    -v t=$((t1 - t0)) 'BEGIN { printf "%.4f %.2f %.1f\n", c / (t * 10), s * 1e6 / t, b * 1e6 / t }')$'\n'
}

# The median of column `column` of the lines on standard input.
median() {
  awk -v k="$1" 'NF { v[++n] = $k } END {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { x = v[j]; v[j] = v[j - 1]; v[j - 1] = x }
    print (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2 }'
}

# A key every 100 ms for the window: Right, F10, Left, F10, ...
keys_every_100ms() {
  local start=$1 next=$1 end=$(($1 + window * 1000000)) i=0 now
  local -a cycle=(Right F10 Left F10)
  while :; do
    next=$((next + 100000))
    ((next > end)) && break
    tmx send-keys -t "$pane" "${cycle[i++ % 4]}"
    now=$(micros)
    ((next > now)) && sleep "$(printf '0.%06d' $((next - now)))"
  done
  now=$(micros)
  ((end > now)) && sleep "$(printf '0.%06d' $((end - now)))"
  return 0
}

tmx new-session -d -s measure -x 80 -y 25 -n idle "cat"
echo "$(basename "$binary") ${game_args[*]:-(with sound)} in a tmux pane of 80 x 25:" \
  "medians of $runs runs, windows of $window s"

first_times=()
hwm_largest=0
threads_seen=0
for ((run = 1; run <= runs; run++)); do
  log=$work/run$run.log
  start_game "run$run" "$log"
  first_times+=("$first_screen_ms")
  sleep 2  # the sound device, if any, closes when the title waits idle
  measure "title"
  tmx send-keys -t "$pane" x
  wait_for_text "$pane" "Press RETURN key to begin"
  sleep 0.5
  measure "instructions prompt"
  tmx send-keys -t "$pane" Enter
  wait_for_text "$pane" "score"
  sleep 0.5
  measure "play with no keys"
  measure "play with a key every 100 ms" keys_every_100ms
  tmx send-keys -t "$pane" F1
  wait_for_text "$pane" "try again? (Y/N)"
  sleep 2  # as on the title
  measure "game-over question"
  hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  ((hwm > hwm_largest)) && hwm_largest=$hwm
  threads=$(ls "/proc/$pid/task" | wc -l)
  ((threads > threads_seen)) && threads_seen=$threads
  tmx kill-window -t "$pane"
done

for label in "${labels[@]}"; do
  printf 'cpu, %s: %.3f %% of a core (%.1f wakeups/s)\n' "$label" \
    "$(median 1 <<<"${figures[$label]}")" "$(median 2 <<<"${figures[$label]}")"
done
for label in "${labels[@]}"; do
  printf 'bytes, %s: %.0f B/s\n' "$label" "$(median 3 <<<"${figures[$label]}")"
done
awk -v k="$hwm_largest" -v n="$threads_seen" 'BEGIN {
  printf "peak resident memory: %.2f MiB (VmHWM %d kB, largest of the runs; %d threads at most)\n",
         k / 1024, k, n }'

for ((run = runs + 1; run <= starts; run++)); do
  start_game "start$run" "$work/start$run.log"
  first_times+=("$first_screen_ms")
  tmx kill-window -t "$pane"
done
printf '%s\n' "${first_times[@]}" | sort -n | awk '
  { t[NR] = $1 }
  END { printf "first screen: %.1f ms from start (median of %d starts; %.1f to %.1f)\n",
               (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2, NR, t[1], t[NR] }'
