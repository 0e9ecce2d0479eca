#!/usr/bin/env bash
# The game in a window under a virtual X server, as a new player starts it:
#  - the window carries an icon (_NET_WM_ICON) and normal play prints no developer lines;
#  - a start-up failure shows its reason in a message box too, and the program exits with 1
#    once the box is closed.
#   window_start.sh QUILLMEAD
# Exits 77 (skipped) without xvfb-run, xdotool or xprop; scripts/deps.sh installs them.
set -uo pipefail
game="$1"
for tool in xvfb-run xdotool xprop xwininfo; do
  command -v "$tool" >/dev/null || { echo "window_start: no $tool, skipped"; exit 77; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export GAME="$game" WORK="$work"

xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
  fail() { echo "window_start: $*" >&2; exit 1; }
  # The window of our process, once it is mapped.
  window_of() {
    for _ in $(seq 100); do
      w=$(xdotool search --pid "$1" --name "^Quillmead\$" 2>/dev/null | head -1)
      [ -n "$w" ] && { echo "$w"; return; }
      sleep 0.1
    done
  }

  "$GAME" --data "$WORK/data" --seed 7 --clock 2026-03-01T09:00:00 2>"$WORK/err.txt" & pid=$!
  win=$(window_of $pid)
  [ -n "$win" ] || fail "no game window appeared"
  sleep 2
  xprop -id "$win" _NET_WM_ICON | head -1 | grep -q "Icon (" || fail "the window has no icon: $(xprop -id "$win" _NET_WM_ICON | head -1)"
  kill -TERM $pid
  wait $pid || fail "the game did not end cleanly on TERM"
  if grep -v "^\[warn\]\|^\[error\]" "$WORK/err.txt" | grep -q .; then
    fail "normal play printed developer lines:$(printf "\n")$(cat "$WORK/err.txt")"
  fi

  # A data folder under a plain file cannot be made.
  touch "$WORK/file"
  "$GAME" --data "$WORK/file/data" 2>"$WORK/fatal.txt" & pid=$!
  box=""
  for _ in $(seq 100); do
    box=$(xwininfo -root -tree | awk "/\"Quillmead cannot start\"/ {print \$1}")
    [ -n "$box" ] && break
    sleep 0.1
  done
  if [ -z "$box" ]; then
    kill -9 $pid 2>/dev/null
    fail "no message box for the start-up failure; stderr: $(cat "$WORK/fatal.txt")"
  fi
  xdotool key --window "$box" Return
  wait $pid; rc=$?
  [ $rc -eq 1 ] || fail "exit code $rc after the message box, not 1"
  grep -q "^quillmead: cannot create the data folder" "$WORK/fatal.txt" || fail "no terminal line: $(cat "$WORK/fatal.txt")"
  echo "window_start: icon, quiet start and the start-up message box all seen"
'
