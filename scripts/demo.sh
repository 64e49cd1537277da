#!/usr/bin/env bash
# Builds the programs and starts `setup` in the demo package directory demo/
# (made by scripts/demo_package.sh: a settings file, the help files, three
# account files and a register file), with the environment set so that
# everything is found and nothing outside demo/ is touched (drive C: and the
# printer LPT1 are mapped into it).
#
# The package is made once: later runs start `setup` on it as it is, with
# the settings saved last time.
#
#   scripts/demo.sh              build, make demo/ if need be, run setup there
#   scripts/demo.sh --reset      the same, with demo/ made afresh first
#   scripts/demo.sh --prepare    build and make demo/ only (no terminal needed)
set -euo pipefail

usage() {
  echo "usage: scripts/demo.sh [--reset] [--prepare]"
}
reset=()
prepare=no
for arg in "$@"; do
  case $arg in
    --reset) reset=(--reset) ;;
    --prepare) prepare=yes ;;
    --help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done
# Before anything is built or changed: setup needs a terminal to run in.
if [ $prepare = no ] && { [ ! -t 0 ] || [ ! -t 1 ]; }; then
  echo "demo: setup needs a terminal; run this from one (or use --prepare)" >&2
  exit 1
fi

cd "$(dirname "$0")/.."
root=$PWD
demo=$root/demo

scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# What the demo uses, not the tests.
cmake --build build -j "$(nproc)" --target setup qorder setupdbt regdump keytest help_files
scripts/demo_package.sh "${reset[@]}" "$demo" "$root/build"

if [ $prepare = yes ]; then
  echo "demo package ready in $demo"
  exit 0
fi
cd "$demo"
export PATH="$demo:$PATH"
export DOSDRIVE_C="$demo/drive_c"
export DOSLPT1="$demo/lpt1.txt"
exec "$root/build/setup/setup"
