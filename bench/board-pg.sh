#!/usr/bin/env bash
# korvand-board on PostgreSQL under load, and under faults: a cluster of its
# own (initdb in a scratch folder, owned by nobody when run as root), the
# servers pinned to the cores each figure names, the load driver and
# PostgreSQL on other cores. Prints one line a figure, the median of
# REPEAT runs, and for each fault what it cost.
#
#   bench/board-pg.sh [scaling|faults|query|netcut|all]    (default: all)
#
# netcut (root only) moves PostgreSQL into a network namespace of its own
# and the servers and the driver into another, joined by a veth pair, and
# takes the link down for 10 s under load; nothing of it is in the
# machine's own network.
#   CLIENTS=200 GAMES=10000 REPEAT=5
# The cores, as taskset takes them: four for the servers (the first for one
# core, the first two for two, all four for four, the first and last two
# for two servers side by side), PostgreSQL's and the load driver's apart
# from them and from each other; each figure says how much of its cores
# each used, and the load average of the machine around it.
#   SERVER_CORES=2,3,4,5 PG_CORES=6-9 LOAD_CORES=10-14
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
CLIENTS=${CLIENTS:-200}
GAMES=${GAMES:-10000}
REPEAT=${REPEAT:-5}
SERVER_CORES=${SERVER_CORES:-2,3,4,5}
PG_CORES=${PG_CORES:-6-9}
LOAD_CORES=${LOAD_CORES:-10-14}
IFS=, read -r -a core <<<"$SERVER_CORES"
if [[ ${#core[@]} -ne 4 ]]; then
  echo "board-pg: SERVER_CORES names four cores, as 2,3,4,5" >&2
  exit 2
fi
bin=$(pg_config --bindir)
# BUILD: a build folder of korvand-board and board_load to measure as it is
# (another version's, say); by default this tree's, built here.
build=${BUILD:-build-bench-board}

scripts/ensure-packages.sh --for bench libpq-dev postgresql libboost1.81-dev libsqlite3-dev libssl-dev
if [[ -z ${BUILD:-} ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVAND_TESTS=OFF -DKORVAND_BENCH=ON >/dev/null
  cmake --build "$build" --target korvand-board board_load >/dev/null
fi

scratch=$(mktemp -d)
servers=()
# Commands on the servers' side and on PostgreSQL's: nothing until netcut.
in_a=()
in_b=()
pg_host=127.0.0.1
cleanup() {
  for pid in "${servers[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  as_owner "$bin/pg_ctl" -D "$scratch/data" -m immediate stop \
    >/dev/null 2>&1 || true
  [[ -n ${ns_a:-} ]] && ip netns del "$ns_a" 2>/dev/null
  [[ -n ${ns_b:-} ]] && ip netns del "$ns_b" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
owner=$(id -un)
if [[ $(id -u) -eq 0 ]]; then
  owner=nobody
  chown nobody: "$scratch"
fi
as_owner() { if [[ $owner == "$(id -un)" ]]; then "${in_b[@]}" "$@"; else "${in_b[@]}" runuser -u "$owner" -- "$@"; fi; }

# A port nothing listens on: other clusters and servers run beside it.
port=$((20000 + RANDOM % 20000))
while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((20000 + RANDOM % 20000)); done
as_owner "$bin/initdb" -D "$scratch/data" -U board --auth=trust --encoding=UTF8 --locale=C >/dev/null
cat >>"$scratch/data/postgresql.conf" <<CONF
port = $port
listen_addresses = '127.0.0.1'
unix_socket_directories = '$scratch'
max_connections = 200
shared_buffers = 512MB
CONF
start_pg() { as_owner taskset -c "$PG_CORES" "$bin/pg_ctl" -D "$scratch/data" -l "$scratch/pg.log" -w start >/dev/null; }
stop_pg() { as_owner "$bin/pg_ctl" -D "$scratch/data" -m fast -w stop >/dev/null; }
start_pg
as_owner "$bin/psql" -h "$scratch" -p "$port" -U board -d postgres -qc "CREATE DATABASE board" >/dev/null
uri=postgresql://board@127.0.0.1:$port/board
sql() { "${in_b[@]}" "$bin/psql" -h 127.0.0.1 -p "$port" -U board -d board -At -c "$1"; }

# start_server CORES PORT: a server pinned to CORES, its pid in servers[];
# its queue long enough that more clients than 200 wait rather than get 503.
start_server() {
  "${in_a[@]}" taskset -c "$1" "$build/korvand-board" --listen "127.0.0.1:$2" --db "$uri" \
    --set submissions_per_minute=100000000 --set runs_per_minute=100000000 \
    --set db_connections=16 --set db_timeout_ms=3000 --set max_queued_submissions=1000 \
    >"$scratch/server-$2.log" 2>&1 &
  servers+=($!)
  for _ in $(seq 300); do
    "${in_a[@]}" curl -sf -o /dev/null "http://127.0.0.1:$2/api/health" && return
    sleep 0.1
  done
  echo "board-pg: the server on port $2 never became healthy" >&2
  exit 1
}
stop_servers() {
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  servers=()
}
load() { # PORTS [REPEAT]: the driver's JSON lines
  "${in_a[@]}" taskset -c "$LOAD_CORES" "$build/bench/board/board_load" --ports "$1" \
    --clients "$CLIENTS" --games "$GAMES" --repeat "${2:-$REPEAT}" --reset "$uri" --ids "$scratch/ids"
}
# CPU seconds used so far by the processes given (user and system, their
# threads and reaped children included).
cpu_of() {
  local ticks=0 pid
  for pid in "$@"; do
    [[ -r /proc/$pid/stat ]] || continue
    ticks=$((ticks + $(sed 's/.*) //' "/proc/$pid/stat" | awk '{print $12 + $13 + $14 + $15}')))
  done
  echo "$ticks"
}
# The postmaster and its backends, whose CPU it gathers as it reaps them.
pg_pids() {
  local postmaster
  postmaster=$(head -1 "$scratch/data/postmaster.pid")
  echo "$postmaster"
  pgrep -P "$postmaster" || true
}
# The same figure, REPEAT times, with where the CPU went: a core that is
# busy beside the servers' (PostgreSQL, the driver, others' work) shows as a
# server using less than its cores.
measured() { # LABEL PORTS CORES-COUNT
  local before_servers before_pg began loads
  before_servers=$(cpu_of "${servers[@]}")
  before_pg=$(cpu_of $(pg_pids))
  began=$(date +%s.%N)
  loads=$(cut -d' ' -f1 /proc/loadavg)
  load "$2" | tee -a "$scratch/all.json" >"$scratch/figure.json"
  local seconds hz
  seconds=$(awk -v a="$began" -v b="$(date +%s.%N)" 'BEGIN {print b - a}')
  hz=$(getconf CLK_TCK)
  summary "$1" <"$scratch/figure.json"
  local go driver
  go=$(field seconds <"$scratch/figure.json" | awk '{s += $1} END {print s}')
  driver=$(field driver_cpu_s <"$scratch/figure.json" | awk '{s += $1} END {print s}')
  awk -v s="$(($(cpu_of "${servers[@]}") - before_servers))" \
    -v p="$(($(cpu_of $(pg_pids)) - before_pg))" -v t="$seconds" -v hz="$hz" -v n="$3" \
    -v l0="$loads" -v l1="$(cut -d' ' -f1 /proc/loadavg)" -v go="$go" -v d="$driver" \
    'BEGIN {printf "  busy: servers %.2f of %d cores, PostgreSQL %.2f cores, the driver %.2f (over %.0f s of load in %.0f s); load average %s then %s\n", s / hz / go, n, p / hz / go, d / go, go, t, l0, l1}'
}
field() { { grep -o "\"$1\": [0-9.]*" || true; } | awk '{print $2}'; }
median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
summary() { # LABEL, JSON lines on stdin
  local lines
  lines=$(cat)
  printf '%-34s accepted/s %8s  submit p50 %6s p99 %7s ms  board p50 %6s p99 %6s ms\n' "$1" \
    "$(field accepted_per_s <<<"$lines" | median)" "$(field submit_p50_ms <<<"$lines" | median)" \
    "$(field submit_p99_ms <<<"$lines" | median)" "$(field board_p50_ms <<<"$lines" | median)" \
    "$(field board_p99_ms <<<"$lines" | median)"
}
# Every 201 the clients saw is in the database once; nothing else is there
# but games whose 201 was lost and whose retry got 409.
integrity() {
  sql "SELECT id FROM games" | sort >"$scratch/db"
  sort "$scratch/ids" >"$scratch/seen"
  local lost doubled extra
  lost=$(comm -23 "$scratch/seen" "$scratch/db" | wc -l)
  doubled=$(uniq -d "$scratch/seen" | wc -l)
  extra=$(comm -13 "$scratch/seen" "$scratch/db" | wc -l)
  echo "  integrity: $(wc -l <"$scratch/seen") acknowledged, $lost lost, $doubled doubled," \
    "$extra kept whose 201 was lost (answered 409 on retry)"
}

if [[ $what == scaling || $what == all ]]; then
  echo "== $CLIENTS clients, $GAMES games, median of $REPEAT =="
  echo "   servers on $SERVER_CORES, PostgreSQL on $PG_CORES, the driver on $LOAD_CORES"
  for config in "one server, 1 core|${core[0]}|1" "one server, 2 cores|${core[0]},${core[1]}|2" \
    "one server, 4 cores|$SERVER_CORES|4"; do
    IFS='|' read -r label cores count <<<"$config"
    start_server "$cores" 18461
    measured "$label" 18461 "$count"
    integrity
    stop_servers
  done
  start_server "${core[0]},${core[1]}" 18461
  start_server "${core[2]},${core[3]}" 18462
  measured "two servers, 2 cores each" 18461,18462 4
  integrity
  stop_servers
fi

# fault NAME COMMAND...: the command runs 3 s into the load (the games made).
fault() {
  local name=$1
  shift
  start_server "${core[0]},${core[1]}" 18461
  start_server "${core[2]},${core[3]}" 18462
  load 18461,18462 1 >"$scratch/fault.json" 2>"$scratch/driver.log" &
  local driver=$!
  until grep -q "board_load: sending" "$scratch/driver.log"; do sleep 0.2; done
  sleep 3
  local began=$SECONDS
  "$@"
  local cost=$((SECONDS - began))
  wait $driver
  echo "$name (${cost} s): $(grep -o '"accepted": [0-9]*, "distinct": [0-9]*' "$scratch/fault.json")," \
    "$(grep -o '"503": [0-9]*, "unanswered": [0-9]*, "409": [0-9]*' "$scratch/fault.json")"
  integrity
  stop_servers
}

if [[ $what == faults || $what == all ]]; then
  echo "== faults during $CLIENTS clients sending $GAMES games to two servers =="
  kill_one() {
    kill -9 "${servers[0]}"
    sleep 1
    servers=("${servers[@]:1}")
    start_server "${core[0]},${core[1]}" 18461
  }
  pg_down() {
    stop_pg
    sleep 10
    start_pg
  }
  fault "a server killed with SIGKILL and restarted" kill_one
  fault "PostgreSQL stopped for 10 s" pg_down
fi

if [[ $what == query || $what == all ]]; then
  echo "== a board query with 1 000 000 games kept =="
  start_server "${core[0]},${core[1]}" 18461
  sql "TRUNCATE games, names, runs, score_counts, tie_counts" >/dev/null
  sql "INSERT INTO names VALUES ('bulk', 'bulk', 'x')" >/dev/null
  # Scores in steps of 100 as the game gives them, a tenth at 20 frames a
  # second, accepted one after the other over the last 30 days (the order
  # of their rows, as a board accepts them).
  sql "INSERT INTO games (id, digest, run, game, name_key, score, frames, fps, kept_at, announced, replay)
       SELECT md5(i::text), md5('d' || i), NULL, 1, 'bulk', (random() * 100)::int * 100, 500,
              CASE WHEN i % 10 = 0 THEN 20 ELSE 10 END,
              (EXTRACT(EPOCH FROM now()) * 1000000)::bigint - (1000000 - i) * 2592000::bigint,
              0, 'x' FROM generate_series(1, 1000000) AS i" >/dev/null
  # The counts that ranks are summed from, made from the games written here.
  "$build/korvand-board" --db "$uri" admin recount >/dev/null
  sql "VACUUM ANALYZE" >/dev/null
  for period in all week day; do
    since=$(case $period in all) echo "-9223372036854775808" ;; *) sql "SELECT (EXTRACT(EPOCH FROM date_trunc('$period', now())) * 1000000)::bigint" ;; esac)
    echo "-- EXPLAIN ANALYZE, period=$period:"
    sql "EXPLAIN (ANALYZE, COSTS OFF) SELECT g.id, n.shown, g.score, g.frames, g.fps, g.kept_at,
         g.announced, g.run, g.game, g.seq FROM games g JOIN names n ON n.name_key = g.name_key
         WHERE g.fps = 10 AND g.hidden = 0 AND g.kept_at >= $since ORDER BY g.score DESC, g.seq
         LIMIT 10" | sed 's/^/   /'
    # The rank of a game in the middle of the period, given a name of its
    # own: the counts summed, its ties counted.
    read -r mid_seq mid_score < <(sql "SELECT seq, score FROM games WHERE fps = 10
      AND kept_at >= $since ORDER BY score DESC, seq
      OFFSET (SELECT COUNT(*) / 2 FROM games WHERE fps = 10 AND kept_at >= $since) LIMIT 1" |
      tr '|' ' ')
    sql "INSERT INTO names VALUES ('middle $period', 'middle $period', 'x');
         UPDATE games SET name_key = 'middle $period' WHERE seq = $mid_seq" >/dev/null
    echo "-- EXPLAIN ANALYZE of the rank of that game (score $mid_score), period=$period:"
    if [[ $period == all ]]; then
      sql "EXPLAIN (ANALYZE, COSTS OFF) SELECT (SELECT COALESCE(SUM(n), 0) FROM score_counts
           WHERE fps = 10 AND period = 0 AND since = 0 AND score > $mid_score)
           + (SELECT COALESCE(SUM(n), 0) FROM tie_counts WHERE fps = 10 AND score = $mid_score
              AND block < $mid_seq / 4096)
           + (SELECT COUNT(*) FROM games WHERE fps = 10 AND hidden = 0 AND score = $mid_score
              AND seq >= $mid_seq / 4096 * 4096 AND seq < $mid_seq)" | sed 's/^/   /'
    else
      code=$([[ $period == week ]] && echo 1 || echo 2)
      sql "EXPLAIN (ANALYZE, COSTS OFF) SELECT (SELECT COALESCE(SUM(n), 0) FROM score_counts
           WHERE fps = 10 AND period = $code AND since >= $since AND score > $mid_score)
           + (SELECT COUNT(*) FROM games WHERE fps = 10 AND hidden = 0 AND score = $mid_score
              AND seq < $mid_seq AND +kept_at >= $since AND seq >= (SELECT
              COALESCE(MIN(first_seq), $mid_seq) FROM score_counts WHERE fps = 10
              AND period = $code AND since >= $since AND score = $mid_score))" | sed 's/^/   /'
    fi
    # 1000 requests on one kept-alive connection, each timed by curl.
    for name in bulk middle%20$period; do
      urls=()
      for _ in $(seq 1000); do
        urls+=(-o /dev/null "http://127.0.0.1:18461/api/board?period=$period&limit=10&name=$name")
      done
      curl -s -w '%{time_total}\n' "${urls[@]}" | awk '{print $1 * 1000}' | sort -n |
        awk -v p="$period" -v n="$name" '{v[NR]=$1} END {printf "GET /api/board?period=%s&name=%s: p50 %.2f ms, p99 %.2f ms over %d\n", p, n, v[int(NR*0.5)], v[int(NR*0.99)], NR}'
    done
  done
  stop_servers
fi

if [[ $what == netcut || $what == all ]] && [[ $(id -u) -eq 0 ]]; then
  echo "== the network to PostgreSQL cut for 10 s under load =="
  stop_pg
  ns_a=korvand-board-$$
  ns_b=korvand-pg-$$
  ip netns add "$ns_a"
  ip netns add "$ns_b"
  ip -n "$ns_a" link add kva type veth peer name kvb netns "$ns_b"
  ip -n "$ns_a" addr add 10.213.0.1/30 dev kva
  ip -n "$ns_b" addr add 10.213.0.2/30 dev kvb
  for ns in "$ns_a" "$ns_b"; do ip -n "$ns" link set lo up; done
  ip -n "$ns_a" link set kva up
  ip -n "$ns_b" link set kvb up
  echo "listen_addresses = '127.0.0.1,10.213.0.2'" >>"$scratch/data/postgresql.conf"
  echo "host all all 10.213.0.0/30 trust" >>"$scratch/data/pg_hba.conf"
  in_a=(ip netns exec "$ns_a")
  in_b=(ip netns exec "$ns_b")
  start_pg
  uri=postgresql://board@10.213.0.2:$port/board
  cut() {
    ip -n "$ns_a" link set kva down
    sleep 10
    ip -n "$ns_a" link set kva up
  }
  fault "the link to PostgreSQL down for 10 s" cut
fi
