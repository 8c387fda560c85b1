#!/usr/bin/env bash
# The Debian package on the machine itself: installs it with dpkg, checks
# what it put where and that the program, its manual page and the package
# all name one version, then removes it and checks that nothing of it is
# left. It needs root, and refuses to touch a korvand installed before.
#
# Usage: tests/e2e/package_test.sh build-deb/korvand_<version>_<arch>.deb
set -euo pipefail

deb=${1:?usage: $0 PACKAGE.deb}
# shellcheck source=tests/support/package_checks.sh
source "$(dirname "$0")/../support/package_checks.sh"
package_preflight package_test korvand "$deb"

# The folders the package puts files in, as they were before it came.
places=(/usr/games /usr/share/applications /usr/share/icons/hicolor /usr/share/man/man6
        /usr/share/doc)
snapshot() { find "${places[@]}" -print 2>/dev/null | sort; }
before=$(mktemp)
trap 'rm -f "$before"' EXIT
snapshot >"$before"

version=$(dpkg-deb -f "$deb" Version)
upstream=${version%-*}
dpkg -i "$deb"

check "the program is /usr/games/korvand" test -x /usr/games/korvand
check "korvand --version names the package's version" \
  test "$(/usr/games/korvand --version | head -n 1)" = "Kor-Vand $upstream"
check "korvand -V says the same" \
  test "$(/usr/games/korvand -V)" = "$(/usr/games/korvand --version)"
page=$(man -w korvand 2>/dev/null || true)
check "man -w korvand finds the page in section 6" test "$page" = /usr/share/man/man6/korvand.6.gz
check "the manual page's header names the same version" \
  grep -q "^\.TH KORVAND 6 .*\"Kor-Vand $upstream\"" <(zcat "$page" 2>/dev/null)
entry=/usr/share/applications/korvand.desktop
check "the desktop entry runs the game in a terminal" grep -qx 'Terminal=true' "$entry"
check "the desktop entry is an arcade game" grep -qx 'Categories=Game;ArcadeGame;' "$entry"
if command -v desktop-file-validate >/dev/null; then
  check "the desktop entry is valid" desktop-file-validate "$entry"
fi
check "the icon is an SVG" grep -q '<svg' /usr/share/icons/hicolor/scalable/apps/korvand.svg
check "sound and boards are recommended, not required" \
  test "$(dpkg-query -W -f='${Recommends}' korvand)" = "libsdl2-2.0-0, libcurl4"

dpkg -r korvand
status=$(dpkg-query -W -f='${Status}' korvand 2>/dev/null || true)
check "dpkg keeps nothing of it, no configuration either" \
  test -z "$status" -o "${status##* }" = not-installed
check "the program is gone" test ! -e /usr/games/korvand
check "man -w korvand finds nothing" bash -c '! man -w korvand >/dev/null 2>&1'
check "the folders hold what they held before" diff "$before" <(snapshot)

((failures == 0)) || { echo "package_test: $failures checks failed" >&2; exit 1; }
echo "package_test: all checks passed"
