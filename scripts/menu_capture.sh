#!/usr/bin/env bash
# Prints what `setup` shows at start: its main menu, captured as text from
# the 80 x 25 screen of the running program in tmux, on a fresh demo package
# (the picture near the top of the README). Needs the programs built in
# build/ (scripts/demo.sh --prepare builds them).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$(mktemp -d /tmp/demo.XXXXXX)
socket=menu-capture-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

scripts/demo_package.sh "$work" "$root/build" >/dev/null
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$work" \
  "env TERM=tmux-256color LANG=C.UTF-8 $root/build/setup/setup"
# The menu is drawn once the banner under it is (up to ten seconds).
for _ in $(seq 500); do
  screen=$(tmux -L "$socket" capture-pane -p)
  case $screen in *"Exit"*"File = "*) break ;; esac
  sleep 0.02
done
case $screen in *"File = "*) ;; *) echo "menu_capture: setup never showed its menu" >&2; exit 1 ;; esac
printf '%s\n' "$screen"
