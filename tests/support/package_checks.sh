# shellcheck shell=bash
# What the package tests share, sourced by each: the checks before a package
# is installed, and a check that counts its failures in $failures.

# package_preflight TEST PACKAGE DEB: the file is there, we are root, and no
# such package is installed already; otherwise it says why and exits 2.
package_preflight() {
  local test=$1 package=$2 deb=$3
  [[ -f $deb ]] || { echo "$test: no package at $deb" >&2; exit 2; }
  [[ $(id -u) -eq 0 ]] || { echo "$test: dpkg -i needs root" >&2; exit 2; }
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "installed"; then
    echo "$test: $package is installed already; remove it first" >&2
    exit 2
  fi
}

failures=0
check() { # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what" >&2
    failures=$((failures + 1))
  fi
}
