#!/usr/bin/env bash
# Cold start to the first frame: the game windowed, the game headless, and
# bare_window (a plain SDL window, present once), timed side by side as whole
# processes (start to exit after one frame, an upper bound on time to the first
# present). Each game run gets a fresh data folder, i.e. a first launch.
# Starts Xvfb on a free display when DISPLAY is unset and stops it at the end.
# Usage: bench/startup/run.sh BUILD_DIR [RUNS] [WARMUPS]   (defaults 15, 2)
set -u
build="${1:?usage: bench/startup/run.sh BUILD_DIR [RUNS] [WARMUPS]}"
runs="${2:-15}"
warmups="${3:-2}"
game="$build/app/quibbly"
bare="$build/bench/startup/startup_bare_window"
timer="$build/bench/startup/startup_timer"
for binary in "$game" "$bare" "$timer"; do
  [[ -x "$binary" ]] || { echo "missing $binary (build first)" >&2; exit 1; }
done

xvfb_pid=""
stop_xvfb() { [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null; }
trap stop_xvfb EXIT

# Picks the first display number from 99 up with no X server lock file.
start_xvfb() {
  command -v Xvfb >/dev/null || { echo "DISPLAY is unset and Xvfb is not installed" >&2; exit 1; }
  local n=99
  while [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1400x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 100); do
    [[ -e /tmp/.X11-unix/X$n ]] && return 0
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "Xvfb did not start on :$n" >&2
  exit 1
}

[[ -n "${DISPLAY:-}" ]] || start_xvfb
export SDL_AUDIODRIVER=dummy
[[ -n "${QUIBBLY_RESOURCES:-}" || ! -d "$build/resources" ]] || export QUIBBLY_RESOURCES="$build/resources"
echo "display $DISPLAY, $runs runs after $warmups warm-ups"
"$timer" "$runs" "$warmups" \
  "game windowed" "$game" --frames 1 --data-dir "{data}" -- \
  "game headless" "$game" --headless --frames 1 --data-dir "{data}" -- \
  "bare window" "$bare"
