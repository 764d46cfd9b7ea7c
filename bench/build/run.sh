#!/usr/bin/env bash
# A clean build without the compiler cache on pinned cores, through the Makefile:
#   bash bench/build/run.sh BUILD_DIR [CORES] [MAKE_TARGET]
# CORES: a taskset list (default 0,1; two cores means JOBS=2); MAKE_TARGET: build
# (everything, what make test builds; the default) or build-game (what make play
# builds). BUILD_DIR is removed first. Prints wall and CPU seconds, the load, and
# where the compile time went (bench/build/ninja_times.py).
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR [CORES] [MAKE_TARGET]}
cores=${2:-0,1}
target=${3:-build}
jobs=$(( $(echo "$cores" | tr ',' '\n' | wc -l) ))
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER CCACHE_DIR CCACHE_BASEDIR
build=$(realpath -m "$build")
rm -rf "$build"
log=$(mktemp)
echo "make $target JOBS=$jobs on cores $cores, load before: $(cut -d' ' -f1-3 /proc/loadavg)"
start=$(date +%s.%N)
if ! /usr/bin/time -f "%e %U %S" -o "$log.time" taskset -c "$cores" \
    make -C "$top" "$target" JOBS="$jobs" BUILD="$build" > "$log" 2>&1; then
  tail -n 30 "$log"; echo "build failed (log: $log)"; exit 1
fi
read -r wall user sys < "$log.time"
echo "wall ${wall} s, CPU ${user} user + ${sys} sys s, load after: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 "$here/ninja_times.py" "$build/.ninja_log" 15
rm -f "$log" "$log.time"
