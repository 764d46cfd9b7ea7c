#!/usr/bin/env bash
# Runs every benchmark binary of a build: each executable named bench_* in
# <build>/bench/*/. Extra arguments go to every binary (e.g. --benchmark_format=json).
# Then every bench/*/run.sh script (whole-process timings) with the build folder,
# when Xvfb or a display is there for the ones that open windows.
# Usage: bench/run.sh BUILD_DIR [ARGS...]
set -u
build="${1:?usage: bench/run.sh BUILD_DIR [ARGS...]}"
shift
status=0
found=0
# Benchmarks that draw find the build's packed content.
[[ -n "${QUIBBLY_RESOURCES:-}" || ! -d "$build/resources" ]] || export QUIBBLY_RESOURCES="$build/resources"
for binary in "$build"/bench/*/bench_*; do
  [[ -f "$binary" && -x "$binary" ]] || continue
  found=1
  echo "== $binary"
  "$binary" "$@" || { echo "!! $binary failed" >&2; status=1; }
done
here="$(cd "$(dirname "$0")" && pwd)"
if [[ -n "${DISPLAY:-}" ]] || command -v Xvfb >/dev/null; then
  for script in "$here"/*/run.sh; do
    [[ -f "$script" ]] || continue
    found=1
    echo "== $script"
    bash "$script" "$build" || { echo "!! $script failed" >&2; status=1; }
  done
fi
if [[ $found == 0 ]]; then
  echo "no benchmark binaries under $build/bench/ (build first)" >&2
  exit 1
fi
exit $status
