#!/usr/bin/env bash
# Runs every benchmark binary of a build: each executable named bench_* in
# <build>/bench/*/. Extra arguments go to every binary (e.g. --benchmark_format=json).
# Usage: bench/run.sh BUILD_DIR [ARGS...]
set -u
build="${1:?usage: bench/run.sh BUILD_DIR [ARGS...]}"
shift
status=0
found=0
for binary in "$build"/bench/*/bench_*; do
  [[ -f "$binary" && -x "$binary" ]] || continue
  found=1
  echo "== $binary"
  "$binary" "$@" || { echo "!! $binary failed" >&2; status=1; }
done
if [[ $found == 0 ]]; then
  echo "no benchmark binaries under $build/bench/ (build first)" >&2
  exit 1
fi
exit $status
