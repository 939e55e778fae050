#!/bin/sh
# Makes sure the Debian packages the build needs are present: installs those
# that are missing, named first, when run as root with apt, and otherwise
# names exactly what is missing. Does nothing when all are there.
# Usage: scripts/deps.sh [extra-package ...]
set -eu
need="cmake g++ make pkg-config libncurses-dev libgtest-dev libvterm-dev libbenchmark-dev ncurses-base ncurses-term $*"
missing=""
for p in $need; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "Installing the missing Debian packages:$missing"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
  exit 0
fi
echo "Missing Debian packages:$missing" >&2
echo "Install them with: sudo apt-get install -y$missing" >&2
exit 1
