#!/bin/bash
# The game in a real window on Xvfb, driven with xdotool: a second start on the
# same data folder brings the first window forward and exits, F11 switches to
# fullscreen and back, the window's place and size survive a close (SIGTERM
# closes the window as its close button does) and come back at the next start.
# Skipped (exit 77) without Xvfb or xdotool.
set -u
bin=$1
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "no Xvfb or xdotool: skipped"; exit 77; }
source "$(dirname "$0")/../../bench/common/xvfb.sh"
data=$(mktemp -d)
pid=""
cleanup() { [[ -n "$pid" ]] && kill "$pid" 2>/dev/null; rm -rf "$data"; stop_xvfb; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

start() {
  "$bin" --software --offline --data-dir "$data" >"$data/out.txt" 2>&1 &
  pid=$!
  win=""
  for _ in $(seq 200); do
    win=$(xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1) && [[ -n "$win" ]] && return 0
    sleep 0.05
  done
  fail "no window"
}
geometry() { xdotool getwindowgeometry "$win" | awk '/Position/ {print $2} /Geometry/ {print $2}' | tr '\n' ' '; }
settle() { sleep 0.6; }

start
settle
second=$(timeout 20 "$bin" --software --offline --data-dir "$data" 2>&1); code=$?
[[ $code -eq 1 ]] || fail "a second start on the folder ran (exit $code)"
[[ $second == *"already running"*"brought forward"* ]] || fail "second start said: $second"
kill -0 "$pid" || fail "the first game went away"

# Moved and resized, then fullscreen (with no window manager on Xvfb the
# window keeps its place on the screen; the game's own state is what is kept).
xdotool windowsize "$win" 500 900; xdotool windowmove "$win" 130 60; settle
before=$(geometry)
xdotool windowfocus --sync "$win" 2>/dev/null
xdotool key F11; settle
grep -q '^\[info\] fullscreen$' "$data/out.txt" || fail "F11 did not switch to fullscreen: $(cat "$data/out.txt")"
kill -TERM "$pid"; wait "$pid"; pid=""

start
settle
grep -q '^\[info\] fullscreen$' "$data/out.txt" || fail "the next start was not fullscreen"
[[ "$(geometry)" == "$before" ]] || fail "the window came back at $(geometry), it was $before"
xdotool windowfocus --sync "$win" 2>/dev/null
xdotool key alt+Return; settle
grep -q '^\[info\] windowed$' "$data/out.txt" || fail "Alt+Enter did not leave fullscreen"
kill -TERM "$pid"; wait "$pid"; pid=""

start
settle
grep -q 'fullscreen' "$data/out.txt" && fail "fullscreen came back after it was left"
after=$(geometry)
[[ "$after" == "$before" ]] || fail "the window came back at $after, it was $before"
kill -TERM "$pid"; wait "$pid"; pid=""
echo "ok: second start refused; F11 and Alt+Enter; place, size and fullscreen kept: $after"
