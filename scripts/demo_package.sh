#!/usr/bin/env bash
# Makes the demo package in DIR from the programs built in BUILD (default:
# build/ of this tree): a settings file, the compiled help files, three
# account files, a register file and the printer file. What is already
# there is kept (the settings saved by earlier runs included); only the
# help files are brought up to date from the build. --reset empties DIR
# first, so everything is made afresh.
#
#   scripts/demo_package.sh [--reset] DIR [BUILD]
set -euo pipefail
reset=no
if [ "${1:-}" = "--reset" ]; then
  reset=yes
  shift
fi
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: scripts/demo_package.sh [--reset] DIR [BUILD]" >&2
  exit 2
fi
demo=$1
build=${2:-$(cd "$(dirname "$0")/.." && pwd)/build}

if [ $reset = yes ]; then
  rm -rf "$demo"
fi
mkdir -p "$demo/drive_c"
[ -e "$demo/setup.dbt" ] || "$build/tools/setupdbt" new "$demo/setup.dbt"

# The help pages, as the build compiled them.
for name in help.dbb help.ix; do
  if [ ! -f "$build/help/$name" ]; then
    echo "demo: the build made no $build/help/$name" >&2
    exit 1
  fi
  cp -u "$build/help/$name" "$demo/$name"
done

# Account files: the main program makes them; only their names matter here.
for account in HOME SHOP CLUB; do
  [ -e "$demo/$account.DB" ] || printf '%s account\n' "$account" >"$demo/$account.DB"
done

# A register file of 134-byte records for qorder: a leading record, then cheques.
[ -e "$demo/monthly.dbb" ] || python3 - "$demo/monthly.dbb" <<'PY'
import struct, sys
rows = [("000000", "register", 0, 0), ("000104", "Hardware Store", 104, 4599),
        ("000101", "Electric Company", 101, 8712), ("000103", "Grocer", 103, -1250),
        ("000102", "Rent", 102, 65000 % 32768)]
with open(sys.argv[1], "wb") as f:
    for text1, text2, number, value in rows:
        rec = bytearray(134)
        rec[8:8 + len(text1)] = text1.encode()
        rec[15:15 + len(text2)] = text2.encode()
        struct.pack_into("<H", rec, 40, number)
        struct.pack_into("<h", rec, 50, value)
        f.write(rec)
PY

touch "$demo/lpt1.txt"
