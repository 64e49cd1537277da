#!/usr/bin/env bash
# Installs, through Debian's packages, whatever the build and the tests need
# and the machine lacks. Does nothing when everything is there.
#   scripts/deps.sh          the build and the tests
#   scripts/deps.sh bench    also what the benchmarks compare with (whiptail)
set -euo pipefail
# xvfb, xterm, rxvt-unicode, screen and xdotool: the tests in real terminal emulators.
packages=(cmake ninja-build g++ tmux python3 libgtest-dev libncurses-dev libbenchmark-dev
          xvfb xterm rxvt-unicode screen xdotool)
if [ "${1:-}" = bench ]; then
  packages+=(whiptail)
fi
need=()
for pkg in "${packages[@]}"; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${need[@]}"
fi
