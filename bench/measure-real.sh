#!/usr/bin/env bash
# The real game in a detached tmux pane of 80 x 25, measured from outside:
# CPU time per second (all its threads, from /proc/PID/task/*/schedstat)
# and wakeups per second (voluntary context switches) on the title, at the
# instructions prompt, in play with no keys and with a key every 100 ms (F10
# every 1.2 s), and at the game-over question; the bytes per second the
# terminal receives (tmux pipe-pane); memory in play (peak resident, and
# the proportional and private dirty share from /proc/PID/smaps_rollup);
# the time from start to the first drawn screen; and the time from SIGTERM
# and SIGHUP in play to the terminal given back and to the program's end.
# Beside them, from the same run: the same window of play for the Debian
# terminal games that are installed (moon-buggy, bastet, ninvaders, nsnake),
# and the floors, programs in bench/floors/ built here: floor_poll.c waits
# in poll() for the next 100 ms deadline and writes 14 bytes to its
# terminal, and reads each key that wakes it (it runs beside the game
# throughout and is sent the same keys, so each window of play is set
# beside it over the same moments); floor_sdl.c, with sound, opens SDL's
# device as the game does and plays silence (it too runs beside the game,
# on the same device, and counts for the share of the time the game's own
# device runs: the game's SDL audio thread's wakeups over the floor's); and,
# for memory, idle.cpp, a C++ program that does nothing but uses the C++
# library, linked to the runtime as the game is. Each figure of play is
# also told as its ratio to its floor, window by window. It reads /proc and tmux only, and prints one line
# per figure: the median of the runs, their range, and the 1-minute load
# average at the end of each window (median and range); where the program
# runs more than one thread (the sound), each thread's share in play, by
# its name.
#
# Usage: bench/measure-real.sh [--mute | --sound | --pulse] [BINARY]
#   --mute   (default) the game runs with --mute
#   --sound  the game opens the sound device as SDL finds it; on a machine
#            without one, SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
#            stands in for a device that takes samples in real time
#   --pulse  the script starts a PulseAudio server of its own with a null
#            sink (pulseaudio, from the package of that name) and the game
#            plays through it; the server ends with the script
#   BINARY   the program to measure (default build-bench/korvand, which
#            `make bench` builds in Release)
# Needs a C and a C++ compiler (and, with sound, libsdl2-dev).
# WINDOW=seconds per window (default 5); RUNS=runs of the whole sequence
# (default 5); STARTS=starts timed for the first screen (default 9, the
# runs' own starts among them); EXITS=starts ended by each signal (default
# 5); PEERS=0 leaves the other games and the floor out.
set -euo pipefail

mode=--mute
if [[ ${1:-} == --mute || ${1:-} == --sound || ${1:-} == --pulse ]]; then
  mode=$1
  shift
fi
binary=${1:-build-bench/korvand}
window=${WINDOW:-5}
runs=${RUNS:-5}
starts=${STARTS:-9}
exits=${EXITS:-5}
peers=${PEERS:-1}
((starts < runs)) && starts=$runs
game_args=()
[[ $mode == --mute ]] && game_args+=(--mute)

[[ -x $binary ]] || { echo "no program at $binary (run make bench first)" >&2; exit 1; }
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 1; }
command -v perl >/dev/null || { echo "perl is needed" >&2; exit 1; }
# A program just built is dirty in the page cache, which smaps counts as
# its private dirty memory until the pages are written out.
sync "$binary"

floors=$(cd "$(dirname "$0")" && pwd)/floors
work=$(mktemp -d)
# The server's socket lives in the scratch directory, which goes at the end.
tmx() { tmux -S "$work/tmux.socket" -f "$work/tmux.conf" "$@"; }
pulse_env=(env "XDG_RUNTIME_DIR=$work/pulse" "HOME=$work/pulse")
cleanup() {
  tmx kill-server 2>/dev/null || true
  if [[ $mode == --pulse ]]; then
    "${pulse_env[@]}" pulseaudio --kill 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/tmux.conf" <<'EOF'
set -g status off
set -g default-terminal tmux-256color
set -g history-limit 100
EOF

# The games it ends keep their scores in the scratch directory, not the home.
launch_env=(LANG=C.UTF-8 "XDG_STATE_HOME=$work/state")
# Without a device of its own, SDL's disk driver, writing to /dev/null in
# real time, stands in for one.
if [[ $mode == --sound && -z ${SDL_AUDIODRIVER:-} ]]; then
  launch_env+=(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null)
fi
if [[ $mode == --pulse ]]; then
  command -v pulseaudio >/dev/null || { echo "pulseaudio is needed for --pulse" >&2; exit 1; }
  mkdir -m 700 "$work/pulse"
  "${pulse_env[@]}" pulseaudio --start --exit-idle-time=-1 -n -L module-null-sink \
    -L module-native-protocol-unix 2>/dev/null
  launch_env+=("PULSE_SERVER=unix:$work/pulse/pulse/native" SDL_AUDIODRIVER=pulseaudio)
fi

cc -O2 -o "$work/floor-poll" "$floors/floor_poll.c"
c++ -O2 -o "$work/idle-c++" "$floors/idle.cpp"
if [[ $mode != --mute ]]; then
  # shellcheck disable=SC2046
  cc -O2 -o "$work/floor-sdl" "$floors/floor_sdl.c" $(pkg-config --cflags --libs sdl2)
fi

# The pane waits for one Enter, notes the time, then becomes the program,
# so the clock starts just before the program does.
cat >"$work/launch.sh" <<'EOF'
#!/usr/bin/env bash
read -r _
printf '%s\n' "$EPOCHREALTIME" >"$1"
shift
exec "$@"
EOF
chmod +x "$work/launch.sh"

# Reads the pane's stream and notes when the terminal's second screen is
# left: the moment the program has given the terminal back.
cat >"$work/given-back.pl" <<'EOF'
use strict; use Time::HiRes qw(time);
my ($log, $stamp) = @ARGV;
open(my $out, '>>', $log) or die; binmode $out; $out->autoflush(1);
binmode STDIN; my $tail = '';
while (sysread(STDIN, my $bytes, 65536)) {
  print $out $bytes;
  if (index($tail . $bytes, "\e[?1049l") >= 0 && ! -e $stamp) {
    open(my $s, '>', "$stamp.part") or die; printf $s "%.6f\n", time; close $s;
    rename("$stamp.part", $stamp);
  }
  $tail = substr($tail . $bytes, -8);
}
EOF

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
  local nr a3
  read -r nr _ _ a3 _ <"/proc/$1/syscall" 2>/dev/null || return 1
  [[ $nr == 271 && $a3 == 0x0 ]]
}

# Starts the game in a new window; sets pane, pid, log and first_screen_ms.
start_game() {
  local name=$1 started stamp
  log=$work/$name.log
  read -r pane pid < <(tmx new-window -d -P -F '#{pane_id} #{pane_pid}' -n "$name" \
    "exec env ${launch_env[*]} $work/launch.sh $work/start-$name $binary ${game_args[*]}")
  tmx pipe-pane -o -t "$pane" "exec perl $work/given-back.pl $log $work/back-$name"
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

# From the title into play.
enter_play() {
  tmx send-keys -t "$pane" x
  wait_for_text "$pane" "Press RETURN key to begin"
  tmx send-keys -t "$pane" Enter
  wait_for_text "$pane" "score"
}

cpu_ns() {  # [PID], the game's by default
  local total=0 task run
  for task in /proc/${1:-$pid}/task/*; do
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
# Voluntary context switches of PID's SDL audio threads (SDLAudio...).
audio_switches() {
  local total=0 task comm key value
  for task in /proc/$1/task/*; do
    read -r comm <"$task/comm" 2>/dev/null || continue
    [[ $comm == SDLAudio* ]] || continue
    while read -r key value; do
      [[ $key == voluntary_ctxt_switches: ]] && total=$((total + value))
    done <"$task/status" 2>/dev/null
  done
  echo "$total"
}
# Per thread name (/proc/PID/task/*/comm): CPU nanoseconds and voluntary
# context switches, one line each, summed over the threads of that name.
by_thread() {
  local task comm run key value sw
  for task in /proc/$pid/task/*; do
    read -r comm <"$task/comm" 2>/dev/null || continue
    read -r run _ <"$task/schedstat" 2>/dev/null || continue
    sw=0
    while read -r key value; do
      [[ $key == voluntary_ctxt_switches: ]] && sw=$value
    done <"$task/status" 2>/dev/null
    echo "$comm $run $sw"
  done | awk '{ c[$1] += $2; s[$1] += $3 } END { for (n in c) print n, c[n], s[n] }'
}
# Ended (a zombie, not yet reaped by tmux) or gone.
ended_or_gone() {
  local state
  read -r _ _ state _ <"/proc/$1/stat" 2>/dev/null || return 0
  [[ $state == Z ]]
}
load_average() { local one rest; read -r one rest </proc/loadavg; echo "$one"; }

# One window: CPU, wakeups and bytes, while `keys` (a function) runs or
# the program is left alone; the figures are kept under `label`, one line
# a run: per cent of a core, wakeups a second, bytes a second, load.
# The floor that runs beside the game is measured over the same window.
declare -A figures threads beside beside_sound
labels=()
measure() {
  local label=$1 keys=${2:-} cpu0 sw0 b0 t0 cpu1 sw1 b1 t1 threads0 floor0 sdl0=0 asw0=0 fsw0=0
  threads0=$(by_thread)
  floor0=$(cpu_ns "$floor_pid")
  if [[ -n ${sdl_pid:-} ]]; then
    sdl0=$(cpu_ns "$sdl_pid") asw0=$(audio_switches "$pid") fsw0=$(audio_switches "$sdl_pid")
  fi
  cpu0=$(cpu_ns) sw0=$(switches) b0=$(stat -c %s "$log") t0=$(micros)
  if [[ -n $keys ]]; then
    $keys "$t0"
  else
    sleep "$window"
  fi
  sleep 0.05  # what tmux had not yet piped out
  cpu1=$(cpu_ns) sw1=$(switches) b1=$(stat -c %s "$log") t1=$(micros)
  beside[$label]+=$(awk -v c=$(($(cpu_ns "$floor_pid") - floor0)) -v t=$((t1 - t0)) \
    'BEGIN { printf "%.4f\n", c / (t * 10) }')$'\n'
  # With sound: the SDL floor's CPU, and the share of the time the game's
  # device ran, as its audio thread's wakeups over the floor's (at most 1).
  if [[ -n ${sdl_pid:-} ]]; then
    beside_sound[$label]+=$(awk -v c=$(($(cpu_ns "$sdl_pid") - sdl0)) -v t=$((t1 - t0)) \
      -v g=$(($(audio_switches "$pid") - asw0)) -v f=$(($(audio_switches "$sdl_pid") - fsw0)) \
      'BEGIN { s = f > 0 ? g / f : 0; if (s > 1) s = 1; printf "%.4f %.3f\n", c / (t * 10), s }')$'\n'
  fi
  [[ -v "figures[$label]" ]] || labels+=("$label")
  figures[$label]+=$(awk -v c=$((cpu1 - cpu0)) -v s=$((sw1 - sw0)) -v b=$((b1 - b0)) \
    -v t=$((t1 - t0)) -v l="$(load_average)" \
    'BEGIN { printf "%.4f %.2f %.1f %s\n", c / (t * 10), s * 1e6 / t, b * 1e6 / t, l }')$'\n'
  # Each thread's share of the same window: name, per cent, wakeups/s.
  threads[$label]+=$(awk -v t=$((t1 - t0)) 'NR == FNR { c[$1] = $2; s[$1] = $3; next }
    { printf "%s %.4f %.2f\n", $1, ($2 - c[$1]) / (t * 10), ($3 - s[$1]) * 1e6 / t }' \
    <(echo "$threads0") <(by_thread))$'\n'
}

# "median (least to most)" of column `column` of the lines on standard
# input, each value printed with `format`.
spread() {
  awk -v k="$1" -v f="$2" 'NF { v[++n] = $k } END {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { x = v[j]; v[j] = v[j - 1]; v[j - 1] = x }
    m = (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    printf f " (" f " to " f ")", m, v[1], v[n] }'
}

# A key every 100 ms for the window: F10, then eleven that steer the sight.
keys_every_100ms() {
  local next=$1 end=$(($1 + window * 1000000)) i=0 now
  local -a cycle=(F10 Right Left Right Left Right Left Right Left Right Left Up)
  while :; do
    next=$((next + 100000))
    ((next > end)) && break
    tmx send-keys -t "$pane" "${cycle[i % 12]}"
    tmx send-keys -t "$floor_pane" "${cycle[i++ % 12]}"
    now=$(micros)
    ((next > now)) && sleep "$(printf '0.%06d' $((next - now)))"
  done
  now=$(micros)
  ((end > now)) && sleep "$(printf '0.%06d' $((end - now)))"
  return 0
}

# Memory as the system pays for it, in kB: peak resident, resident,
# proportional and private dirty.
declare -a memory
note_memory() {
  local hwm key value rss=0 pss=0 dirty=0
  hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  while read -r key value _; do
    case $key in
      Rss:) rss=$value ;;
      Pss:) pss=$value ;;
      Private_Dirty:) dirty=$value ;;
    esac
  done <"/proc/$pid/smaps_rollup"
  memory+=("$hwm $rss $pss $dirty")
}
# The spread of one of those four, in MiB, over the runs noted so far.
memory_mib() { printf '%s\n' "${memory[@]}" | awk -v k="$1" '{ print $k / 1024 }' | spread 1 %.2f; }

tmx new-session -d -s measure -x 80 -y 25 -n idle "cat"
# The floor (below, among the peers) runs throughout in a window of its
# own, so that each window of play is set beside what one wake and one
# write cost at the same moments: a wake's cost moves with the machine.
read -r floor_pane floor_pid < <(tmx new-window -d -P -F '#{pane_id} #{pane_pid}' \
  -n floor-beside "exec env LANG=C.UTF-8 $work/floor-poll")
# With sound, the SDL floor on the same device, throughout.
sdl_pid=
if [[ $mode != --mute ]]; then
  read -r _ sdl_pid < <(tmx new-window -d -P -F '#{pane_id} #{pane_pid}' -n sdl-beside \
    "exec env ${launch_env[*]} $work/floor-sdl")
fi
sound_name="(with sound)"
[[ $mode == --pulse ]] && sound_name="(with sound through PulseAudio, a null sink)"
echo "$(basename "$binary") ${game_args[*]:-$sound_name} in a tmux pane of 80 x 25:" \
  "medians of $runs runs (least to most), windows of $window s; load average" \
  "$(load_average) at the start"

first_times=()
threads_seen=0
for ((run = 1; run <= runs; run++)); do
  start_game "run$run"
  first_times+=("$first_screen_ms")
  sleep 2  # the sound device, if any, closes when the title waits idle
  measure "title"
  tmx send-keys -t "$pane" x
  wait_for_text "$pane" "Press RETURN key to begin"
  sleep 0.5
  measure "instructions prompt"
  tmx send-keys -t "$pane" Enter
  wait_for_text "$pane" "score"
  sleep 2
  note_memory
  measure "play with no keys"
  measure "play with a key every 100 ms" keys_every_100ms
  threads=$(ls "/proc/$pid/task" | wc -l)
  ((threads > threads_seen)) && threads_seen=$threads
  tmx send-keys -t "$pane" F1
  wait_for_text "$pane" "try again? (Y/N)"
  sleep 2  # as on the title
  measure "game-over question"
  tmx kill-window -t "$pane"
done

for label in "${labels[@]}"; do
  printf 'cpu, %s: %s %% of a core, %s wakeups/s; load %s\n' "$label" \
    "$(spread 1 %.3f <<<"${figures[$label]}")" "$(spread 2 %.1f <<<"${figures[$label]}")" \
    "$(spread 4 %.2f <<<"${figures[$label]}")"
done
for label in "play with no keys" "play with a key every 100 ms"; do
  printf 'cpu, the floor beside %s, the same windows: %s %% of a core\n' "$label" \
    "$(spread 1 %.3f <<<"${beside[$label]}")"
done
# Each window's figure over its floor's in the same window.
for label in "play with no keys" "play with a key every 100 ms"; do
  ratios=$(paste -d' ' <(awk 'NF' <<<"${figures[$label]}") <(awk 'NF' <<<"${beside[$label]}") |
    awk '{ printf "%.4f %s\n", $1 / $5, $4 }')
  printf 'ratio, %s: the game over the floor beside it (poll, 14 bytes%s): %s; load %s\n' \
    "$label" "$([[ $label == *"every 100 ms"* ]] && echo ", each key read")" \
    "$(spread 1 %.2f <<<"$ratios")" "$(spread 2 %.2f <<<"$ratios")"
  if [[ -n $sdl_pid ]]; then
    sound=$(paste -d' ' <(awk 'NF' <<<"${figures[$label]}") <(awk 'NF' <<<"${beside[$label]}") \
      <(awk 'NF' <<<"${beside_sound[$label]}") |
      awk '{ f = $5 + $6 * $7; printf "%.4f %.4f %.4f %.3f %s\n", $1 / f, f, $6, $7, $4 }')
    printf 'cpu, the SDL floor beside %s: %s %% of a core; the game'"'"'s device ran %s of the time\n' \
      "$label" "$(spread 3 %.3f <<<"$sound")" "$(spread 4 %.2f <<<"$sound")"
    printf 'ratio, %s with sound: the game over the floor plus the SDL floor for that share (%s %%): %s; load %s\n' \
      "$label" "$(spread 2 %.3f <<<"$sound")" "$(spread 1 %.2f <<<"$sound")" \
      "$(spread 5 %.2f <<<"$sound")"
  fi
done
for label in "${labels[@]}"; do
  printf 'bytes, %s: %s B/s\n' "$label" "$(spread 3 %.0f <<<"${figures[$label]}")"
done
# Where the program has more than one thread: each one's share in play.
for label in "play with no keys" "play with a key every 100 ms"; do
  names=$(awk 'NF { print $1 }' <<<"${threads[$label]:-}" | sort -u)
  (($(wc -w <<<"$names") > 1)) || continue
  for name in $names; do
    lines=$(awk -v n="$name" '$1 == n { print $2, $3 }' <<<"${threads[$label]}")
    printf 'thread %s, %s: %s %% of a core, %s wakeups/s\n' "$name" "$label" \
      "$(spread 1 %.3f <<<"$lines")" "$(spread 2 %.1f <<<"$lines")"
  done
done
printf 'memory, 2 s into play: peak resident %s MiB, resident %s MiB, proportional (PSS) %s MiB, private dirty %s MiB (%d threads at most)\n' \
  "$(memory_mib 1)" \
  "$(memory_mib 2)" \
  "$(memory_mib 3)" \
  "$(memory_mib 4)" "$threads_seen"
printf 'linked: %s\n' "$(ldd "$binary" | awk '/libstdc|libgcc_s/ { print $1 }' | tr '\n' ' ')"

for ((run = runs + 1; run <= starts; run++)); do
  start_game "start$run"
  first_times+=("$first_screen_ms")
  tmx kill-window -t "$pane"
done
printf 'first screen: %s ms from start (%d starts)\n' \
  "$(printf '%s\n' "${first_times[@]}" | spread 1 %.1f)" "${#first_times[@]}"

# A signal in play, a moment after a shot (its tone sounding where there is
# sound): the milliseconds to the terminal given back (its second screen
# left, as the pane's stream shows) and to the program's end.
for signal in TERM HUP; do
  times=()
  for ((run = 1; run <= exits; run++)); do
    start_game "sig$signal$run"
    enter_play
    sleep 1
    tmx send-keys -t "$pane" F10
    sleep 0.05
    sent=$(micros)
    kill -"$signal" "$pid"
    while ! ended_or_gone "$pid"; do nap 0.0001; done
    ended=$(micros)
    for ((i = 0; i < 200; i++)); do
      [[ -s $work/back-sig$signal$run ]] && break
      sleep 0.01
    done
    back=$(micros_of "$(cat "$work/back-sig$signal$run" 2>/dev/null || echo 0)")
    times+=("$(awk -v b=$((back - sent)) -v e=$((ended - sent)) 'BEGIN { printf "%.2f %.2f", b / 1000, e / 1000 }')")
  done
  lines=$(printf '%s\n' "${times[@]}")
  printf 'SIG%s in play: terminal given back in %s ms, program ended in %s ms (%d starts)\n' \
    "$signal" "$(spread 1 %.1f <<<"$lines")" "$(spread 2 %.1f <<<"$lines")" "$exits"
done

((peers == 0)) && exit 0

# The same window of play for each peer that is installed: its name, the
# keys that start play, and its program.
peer_list=(
  "moon-buggy|Space|/usr/games/moon-buggy"
  "bastet|Enter|/usr/games/bastet"
  "ninvaders|Space|/usr/games/ninvaders"
  "nsnake|Enter|/usr/games/nsnake"
  "floor|-|$work/floor-poll"
  "idle-c++|-|$work/idle-c++"
)
game_pss=$(printf '%s\n' "${memory[@]}" | awk '{ print $3 / 1024 }' | spread 1 %.3f | cut -d' ' -f1)
for entry in "${peer_list[@]}"; do
  IFS='|' read -r name start_keys command <<<"$entry"
  [[ -x ${command%% *} ]] || continue
  figures=()
  labels=()
  memory=()
  for ((run = 1; run <= runs; run++)); do
    log=$work/peer-$name$run.log
    read -r pane pid < <(tmx new-window -d -P -F '#{pane_id} #{pane_pid}' -n "$name$run" \
      "exec env LANG=C.UTF-8 $command")
    tmx pipe-pane -o -t "$pane" "cat >>$log"
    sleep 1
    [[ $start_keys != - ]] && tmx send-keys -t "$pane" "$start_keys"
    sleep 1
    touch "$log"
    note_memory
    measure "$name"
    tmx kill-window -t "$pane"
  done
    printf 'peer %s, play with no keys: %s %% of a core, %s wakeups/s, %s B/s; load %s\n' "$name" \
    "$(spread 1 %.3f <<<"${figures[$name]}")" "$(spread 2 %.1f <<<"${figures[$name]}")" \
    "$(spread 3 %.0f <<<"${figures[$name]}")" "$(spread 4 %.2f <<<"${figures[$name]}")"
  printf 'peer %s, memory: proportional (PSS) %s MiB, private dirty %s MiB\n' "$name" \
    "$(memory_mib 3)" \
    "$(memory_mib 4)"
  if [[ $name == idle-c++ ]]; then
    printf 'memory, PSS beyond the C++ floor: %s MiB the game (median, in play) less %s MiB\n' \
      "$(awk -v g="$game_pss" -v i="$(memory_mib 3 | cut -d' ' -f1)" 'BEGIN { printf "%.2f", g - i }')" \
      "$(memory_mib 3 | cut -d' ' -f1)"
  fi
done
