#!/usr/bin/env bash
# The board's Debian package on the machine itself: installs it with dpkg,
# checks the server, its manual page and its service (the hardening asked of
# it, systemd-analyze verify and its exposure score where systemd's tools
# are installed), runs the packaged server once, then removes and purges it
# and checks that nothing of it is left. It needs root, and refuses to
# touch a korvand-board installed before.
#
# Usage: tests/e2e/board_package_test.sh build-deb/korvand-board_<version>_<arch>.deb
set -euo pipefail

deb=${1:?usage: $0 PACKAGE.deb}
# shellcheck source=tests/support/package_checks.sh
source "$(dirname "$0")/../support/package_checks.sh"
package_preflight board_package_test korvand-board "$deb"

places=(/usr/sbin /lib/systemd/system /etc/systemd/system /usr/share/man/man8 /usr/share/doc /var/lib)
snapshot() { find "${places[@]}" -print 2>/dev/null | sort; }
scratch=$(mktemp -d)
server=
trap '[[ -n $server ]] && kill "$server" 2>/dev/null; rm -rf "$scratch"' EXIT
snapshot >"$scratch/before"

version=$(dpkg-deb -f "$deb" Version)
dpkg -i "$deb"

unit=/lib/systemd/system/korvand-board.service
check "the server is /usr/sbin/korvand-board" test -x /usr/sbin/korvand-board
check "korvand-board --help says how to give PostgreSQL" \
  grep -q "postgresql://USER@HOST:PORT/DB" <(/usr/sbin/korvand-board --help)
page=$(man -w korvand-board 2>/dev/null || true)
check "man -w korvand-board finds the page in section 8" \
  test "$page" = /usr/share/man/man8/korvand-board.8.gz
check "the manual page's header names the package's version" \
  grep -q "^\.TH KORVAND-BOARD 8 .*\"Kor-Vand ${version%-*}\"" <(zcat "$page" 2>/dev/null)
check "the nginx example is shipped" test -f /usr/share/doc/korvand-board/examples/korvand-board.conf
for line in DynamicUser=yes StateDirectory=korvand-board ProtectSystem=strict NoNewPrivileges=yes \
  SystemCallFilter=@system-service; do
  check "the service has $line" grep -qx "$line" "$unit"
done
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
check "the service listens on 127.0.0.1 only" grep -q -- "--listen 127.0.0.1:" <<<"$exec_start"
check "the service keeps SQLite under /var/lib/korvand-board" \
  grep -q -- "--db sqlite:/var/lib/korvand-board/" <<<"$exec_start"
if command -v systemd-analyze >/dev/null; then
  check "systemd-analyze verify passes on the unit" systemd-analyze verify "$unit"
  exposure=$(systemd-analyze security --offline=true "$unit" 2>/dev/null |
    sed -n 's/.*Overall exposure level for korvand-board.service: \([0-9.]*\).*/\1/p')
  echo "systemd-analyze security: exposure $exposure"
  check "systemd-analyze security rates the unit's exposure under 2.0" \
    awk -v e="$exposure" 'BEGIN { exit !(e != "" && e < 2.0) }'
fi
# The packaged server, as the unit starts it, on a scratch file and any port.
chown nobody: "$scratch"
command=${exec_start//--listen 127.0.0.1:8461/--listen 127.0.0.1:0}
command=${command//sqlite:\/var\/lib\/korvand-board\//sqlite:$scratch/}
# shellcheck disable=SC2086
runuser -u nobody -- $command >"$scratch/said" 2>&1 &
server=$!
for _ in $(seq 300); do grep -q "listening on" "$scratch/said" && break; sleep 0.1; done
port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$scratch/said")
check "the packaged server answers /api/health" \
  bash -c "exec 3<>/dev/tcp/127.0.0.1/${port:-1} && printf 'GET /api/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n' >&3 && head -n 1 <&3 | grep -q ' 200 '"
kill "$server"
wait "$server" 2>/dev/null || true
server=

dpkg --purge korvand-board
status=$(dpkg-query -W -f='${Status}' korvand-board 2>/dev/null || true)
check "dpkg keeps nothing of it" test -z "$status" -o "${status##* }" = not-installed
check "the server is gone" test ! -e /usr/sbin/korvand-board
check "the folders hold what they held before" diff "$scratch/before" <(snapshot)

((failures == 0)) || { echo "board_package_test: $failures checks failed" >&2; exit 1; }
echo "board_package_test: all checks passed"
