#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need, when
# any is missing: as root with apt-get, else through sudo; otherwise it says
# which command to run and stops.
set -euo pipefail

packages=(cmake ninja-build g++ make pkg-config libncurses-dev libsdl2-dev
          libgtest-dev libbenchmark-dev tmux valgrind ncurses-term)
[[ $# -gt 0 ]] && packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
  run=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  run=(sudo)
else
  echo "Please run: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${run[@]}" apt-get update -qq
"${run[@]}" apt-get install -y -qq "${missing[@]}"
