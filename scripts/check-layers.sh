#!/usr/bin/env bash
# The game and the platform are plain C++ behind one seam: they include
# only each other (the platform never the game) and the C++ standard
# library, never a host, the program's entry, curses, SDL or a POSIX header.
# The terminal library is as plain, so that any host reuses it: only the
# platform and itself.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
check() {  # folder, the pattern its quoted includes must match
  local folder=$1 allowed=$2 line
  while IFS= read -r line; do
    local header=${line#*#include}
    header=${header#"${header%%[![:space:]]*}"}
    case $header in
      \"*) [[ $header =~ ^\"($allowed)/ ]] && continue ;;
      \<*) [[ $header =~ ^\<[a-z_]+\>$ ]] && continue ;;  # <vector>, <cmath>: no .h, no folder
    esac
    echo "${line%%:*}: may not include $header" >&2
    status=1
  done < <(grep -Hn '^[[:space:]]*#[[:space:]]*include' "$folder"/*.h "$folder"/*.cpp | cut -d: -f1,3-)
}
check game 'game|platform'
check platform 'platform'
check hosts/terminal 'hosts/terminal|platform'
[[ $status -eq 0 ]] && echo "layers: game/, platform/ and hosts/terminal/ include only what they may"
exit $status
