#!/usr/bin/env bash
# Peak and end resident memory of a tour of every screen, with the software and
# the default renderer (a process each). Starts Xvfb when DISPLAY is unset.
# Usage: bench/memory/run.sh BUILD_DIR
set -u
build="${1:?usage: bench/memory/run.sh BUILD_DIR}"
binary="$build/bench/memory/memory_tour"
[[ -x "$binary" ]] || { echo "missing $binary (build first)" >&2; exit 1; }
source "$(dirname "$0")/../common/xvfb.sh"
[[ -n "${QUIBBLY_RESOURCES:-}" || ! -d "$build/resources" ]] || export QUIBBLY_RESOURCES="$build/resources"
status=0
"$binary" --software || status=1
"$binary" || status=1
exit $status
