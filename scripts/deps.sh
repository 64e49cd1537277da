#!/usr/bin/env bash
# Installs, through Debian's packages, whatever the build and the tests need
# and the machine lacks. Does nothing when everything is there.
#   scripts/deps.sh          the build and the tests
#   scripts/deps.sh bench    also what the benchmarks compare with (whiptail)
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
updated=
apt_update() { [ -n "$updated" ] || apt-get update -qq; updated=1; }

# xvfb, xterm, rxvt-unicode, screen and xdotool: the tests in real terminal emulators.
packages=(cmake ninja-build g++ tmux python3 libgtest-dev libncurses-dev libbenchmark-dev
          xvfb xterm rxvt-unicode screen xdotool)
# dpkg-dev, lintian, mandoc and man-db: making the Debian package and checking it and its pages.
packages+=(dpkg-dev lintian mandoc man-db)
# xwd (x11-apps): a real terminal's picture, for tests that compare what it shows.
packages+=(x11-apps)
if [ "${1:-}" = bench ]; then
  packages+=(whiptail)
fi
need=()
for pkg in "${packages[@]}"; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  apt_update
  apt-get install -y -qq "${need[@]}"
fi

# The test on a real Linux console: QEMU, busybox for the guest, loadkeys and
# ckbcomp (console-setup) for a distribution's keymap.
need=()
for pkg in qemu-system-x86 busybox-static kbd console-setup; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  apt_update
  apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

# ... and the distribution's kernel: the one in /boot, else the package's,
# extracted (not installed) into a cache directory that e2e/consolevm.py knows.
kernel_cache="${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/chequesetup/kernel"
if ! compgen -G "/boot/vmlinuz-*-amd64" >/dev/null && ! compgen -G "$kernel_cache/boot/vmlinuz-*" >/dev/null; then
  image_of() { apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-/ {print $2; exit}'; }
  image=$(image_of)
  [ -n "$image" ] || { apt_update; image=$(image_of); }
  download=$(mktemp -d)
  echo "fetching the kernel: $image"
  if (cd "$download" && apt-get download -qq -o APT::Sandbox::User=root "$image"); then
    mkdir -p "$kernel_cache"
    dpkg-deb --fsys-tarfile "$download"/*.deb | tar -x -C "$kernel_cache" --wildcards './boot/vmlinuz-*'
  else
    echo "deps: could not fetch $image; the console test will be skipped" >&2
  fi
  rm -rf "$download"
fi
