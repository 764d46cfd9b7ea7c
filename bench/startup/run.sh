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

source "$(dirname "$0")/../common/xvfb.sh"
[[ -n "${QUIBBLY_RESOURCES:-}" || ! -d "$build/resources" ]] || export QUIBBLY_RESOURCES="$build/resources"
echo "display $DISPLAY, $runs runs after $warmups warm-ups"
"$timer" "$runs" "$warmups" \
  "game windowed" "$game" --frames 1 --data-dir "{data}" -- \
  "game headless" "$game" --headless --frames 1 --data-dir "{data}" -- \
  "bare window" "$bare"
