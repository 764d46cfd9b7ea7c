#!/usr/bin/env bash
# Frame times of the busiest screens in a real window, software and default
# renderer in paired rounds. Starts Xvfb when DISPLAY is unset.
# Usage: bench/frames/run.sh BUILD_DIR [ROUNDS [SCREEN [software|default]]]   (default 2 rounds, all)
set -u
build="${1:?usage: bench/frames/run.sh BUILD_DIR [ROUNDS]}"
binary="$build/bench/frames/frames_windowed"
[[ -x "$binary" ]] || { echo "missing $binary (build first)" >&2; exit 1; }
source "$(dirname "$0")/../common/xvfb.sh"
[[ -n "${QUIBBLY_RESOURCES:-}" || ! -d "$build/resources" ]] || export QUIBBLY_RESOURCES="$build/resources"
echo "display $DISPLAY"
"$binary" "${2:-2}" "${@:3}"
