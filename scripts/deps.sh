#!/usr/bin/env bash
# Installs, through Debian's packages, whatever the build and the tests need
# and the machine lacks. Does nothing when everything is there.
set -euo pipefail
need=()
for pkg in cmake ninja-build g++ tmux python3 libgtest-dev libncurses-dev libbenchmark-dev; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${need[@]}"
fi
