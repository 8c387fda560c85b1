#!/usr/bin/env bash
# The documented TLS deployment in front of the board (data/nginx), run by
# Debian's nginx on loopback with a certificate made here: plain HTTP is
# sent to HTTPS, TLS below 1.2 is refused, HSTS is sent, and with no board
# server up the proxy answers 502 rather than hanging.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
nginx=${NGINX:-/usr/sbin/nginx}
if [[ ! -x $nginx ]] || ! command -v curl >/dev/null || ! command -v openssl >/dev/null; then
  echo "SKIP: needs nginx, curl and openssl (scripts/ensure-packages.sh --for test)"
  exit 77
fi

scratch=$(mktemp -d)
cleanup() {
  if [[ -s $scratch/nginx.pid ]]; then
    kill "$(cat "$scratch/nginx.pid")" 2>/dev/null || true
    for _ in $(seq 100); do [[ -e $scratch/nginx.pid ]] || break; sleep 0.1; done
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
chmod 0755 "$scratch"

# A port nothing listens on now, below the ephemeral range (Linux's
# 32768 and up), where an outgoing connection's own end may hold a port
# that nothing listens on and nginx then cannot bind.
free_port() {
  local p
  while :; do
    p=$((20000 + RANDOM % 12000))
    (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
  done
}
http=$(free_port) https=$(free_port) board1=$(free_port) board2=$(free_port)

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=board.example.org \
  -keyout "$scratch/privkey.pem" -out "$scratch/fullchain.pem" 2>/dev/null
cp "$here/data/nginx/korvand-board-limits.conf" "$here/data/nginx/korvand-board-proxy.conf" "$scratch/"
# The deployment as documented, moved onto loopback ports and this folder.
sed -e "s|/etc/nginx/snippets/|$scratch/|" \
  -e "s|/etc/letsencrypt/live/board.example.org/|$scratch/|" \
  -e "s|listen 80;|listen 127.0.0.1:$http;|" \
  -e "s|listen 443 ssl http2;|listen 127.0.0.1:$https ssl http2;|" \
  -e "/listen \[::\]/d" \
  -e "s|127.0.0.1:8461|127.0.0.1:$board1|" -e "s|127.0.0.1:8462|127.0.0.1:$board2|" \
  "$here/data/nginx/korvand-board.conf" >"$scratch/korvand-board.conf"
grep -q "listen 127.0.0.1:$https ssl" "$scratch/korvand-board.conf" || {
  echo "FAIL: the deployment's listen lines are not the ones this test moves"
  exit 1
}
mkdir "$scratch/tmp"
cat >"$scratch/nginx.conf" <<CONF
pid $scratch/nginx.pid;
error_log $scratch/error.log;
events {}
http {
    access_log off;
    client_body_temp_path $scratch/tmp;
    proxy_temp_path $scratch/tmp;
    include $scratch/korvand-board.conf;
}
CONF
"$nginx" -t -q -p "$scratch" -c "$scratch/nginx.conf" -e "$scratch/error.log"
"$nginx" -p "$scratch" -c "$scratch/nginx.conf" -e "$scratch/error.log"
for _ in $(seq 300); do
  curl -s -o /dev/null "http://127.0.0.1:$http/" && break
  sleep 0.1
done

failures=0
check() { # name, expected, actual
  if [[ $2 == "$3" ]]; then echo "ok: $1"; else
    echo "FAIL: $1: expected '$2', got '$3'"
    failures=$((failures + 1))
  fi
}
resolve=(--resolve "board.example.org:$https:127.0.0.1" --cacert "$scratch/fullchain.pem" -m 30)
site=https://board.example.org:$https

check "plain HTTP is sent to HTTPS" "301 https://board.example.org/api/health" \
  "$(curl -s -o /dev/null -m 30 -w '%{http_code} %{redirect_url}' -H 'Host: board.example.org' \
    "http://127.0.0.1:$http/api/health")"
check "HTTPS with no board server up answers 502" "502" \
  "$(curl -s -o /dev/null -w '%{http_code}' "${resolve[@]}" "$site/api/health")"
check "HTTPS sends HSTS" "strict-transport-security: max-age=63072000" \
  "$(curl -s -D - -o /dev/null "${resolve[@]}" "$site/api/health" | tr -d '\r' |
    grep -i '^strict-transport-security' | tr 'A-Z' 'a-z')"
check "TLS 1.1 is refused" "refused" \
  "$(curl -s -o /dev/null --tlsv1.0 --tls-max 1.1 "${resolve[@]}" "$site/" && echo served || echo refused)"
check "a body over 2 MiB is refused by nginx itself" "413" \
  "$(head -c 3000000 /dev/zero | curl -s -o /dev/null -w '%{http_code}' "${resolve[@]}" \
    --data-binary @- -H 'Content-Type: application/json' "$site/api/games")"
[[ $failures -eq 0 ]]
