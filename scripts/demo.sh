#!/usr/bin/env bash
# Builds the programs and starts `setup` in the demo package directory demo/:
# a fresh settings file, the compiled help files, three account files and a
# sample register file, with the environment set so that everything is found
# and nothing outside demo/ is touched (drive C: and the printer LPT1 are
# mapped into it).
#
#   scripts/demo.sh              build, prepare demo/ and run setup there
#   scripts/demo.sh --prepare    build and prepare demo/ only
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
demo=$root/demo

scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

mkdir -p "$demo/drive_c"
rm -f "$demo/setup.dbt"
build/tools/setupdbt new "$demo/setup.dbt"

# The help pages, as the build compiled them.
for name in help.dbb help.ix; do
  if [ ! -f "build/help/$name" ]; then
    echo "demo: the build made no build/help/$name" >&2
    exit 1
  fi
  cp "build/help/$name" "$demo/$name"
done

# Account files: the main program makes them; only their names matter here.
for account in HOME SHOP CLUB; do
  [ -e "$demo/$account.DB" ] || printf '%s account\n' "$account" >"$demo/$account.DB"
done

# A register file of 134-byte records for qorder: a leading record, then cheques.
python3 - "$demo/MONTHLY.DBB" <<'PY'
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
if [ "${1:-}" = "--prepare" ]; then
  echo "demo package ready in $demo"
  exit 0
fi

cd "$demo"
export PATH="$demo:$PATH"
export DOSDRIVE_C="$demo/drive_c"
export DOSLPT1="$demo/lpt1.txt"
exec "$root/build/setup/setup"
