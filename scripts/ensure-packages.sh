#!/usr/bin/env bash
# Installs the Debian packages that one make target needs, when any is
# missing: as root with apt-get, else through sudo (which may ask for the
# password when standard input is a terminal); otherwise it says which
# command to run and stops.
#
#   scripts/ensure-packages.sh [--for play|test|bench|soak|deb|board|deps] [PACKAGE...]
#
# Without --for: what builds the game, and the packages named. It installs
# nothing with KORVAND_NO_INSTALL=1, nor inside a package build, where the
# build dependencies are the packager's to give.
set -euo pipefail

# dpkg-buildpackage sets DEB_RULES_REQUIRES_ROOT for everything below it.
if [[ ${KORVAND_NO_INSTALL:-0} == 1 || -n ${DEB_RULES_REQUIRES_ROOT:-} ]]; then
  exit 0
fi

# Every configure needs nlohmann-json3-dev (the scores file) and zlib1g-dev
# (a replay shared as a link), so every target gets them here.
builds=(cmake ninja-build g++ make pkgconf libncurses-dev libsdl2-dev nlohmann-json3-dev zlib1g-dev)
# libcurl's headers, for the terminal program's boards (the library is loaded at run time).
builds+=(libcurl4-openssl-dev)
# tmux's terminal description and those of many other terminals.
plays=(ncurses-term)
# The board's server: Beast and Asio, SQLite, libcrypto's SHA-256.
boards=(libboost1.81-dev libsqlite3-dev libssl-dev)
# ...and libpq for PostgreSQL.
boards+=(libpq-dev)
tests=(libgtest-dev tmux valgrind ncurses-term "${boards[@]}")
# The board on PostgreSQL: a cluster of each test's own, and nginx in front.
tests+=(postgresql nginx curl openssl)
# libfaketime: servers whose clocks disagree with the database's.
tests+=(faketime)
benches=(libbenchmark-dev)
soaks=(libgtest-dev)
debs=(dpkg-dev debhelper libgtest-dev ncurses-term lintian "${boards[@]}")

packages=("${builds[@]}")
if [[ ${1:-} == --for ]]; then
  case ${2:-} in
    play) packages+=("${plays[@]}") ;;
    test) packages+=("${tests[@]}") ;;
    bench) packages+=("${benches[@]}") ;;
    soak) packages+=("${soaks[@]}") ;;
    deb) packages+=("${debs[@]}") ;;
    board) packages+=("${boards[@]}") ;;
    deps) packages+=("${plays[@]}" "${tests[@]}" "${benches[@]}") ;;
    *)
      echo "ensure-packages.sh: --for takes play, test, bench, soak, deb, board or deps, not '${2:-}'" >&2
      exit 2
      ;;
  esac
  shift 2
fi
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0
# One package may be named by several targets.
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)

if [[ $(id -u) -eq 0 ]]; then
  run=()
elif command -v sudo >/dev/null && { [[ -t 0 ]] || sudo -n true 2>/dev/null; }; then
  run=(sudo)
else
  if command -v sudo >/dev/null; then
    echo "Missing packages: ${missing[*]}; please run: sudo apt-get install ${missing[*]}" >&2
  else
    echo "Missing packages: ${missing[*]}; please run as root: apt-get install ${missing[*]}" >&2
  fi
  exit 1
fi
echo "Installing missing packages${run:+ through sudo}: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! { "${run[@]}" apt-get update -qq && "${run[@]}" apt-get install -y -qq "${missing[@]}"; }; then
  echo "The packages were not installed; the command is: ${run:+sudo }apt-get install ${missing[*]}" >&2
  exit 1
fi
