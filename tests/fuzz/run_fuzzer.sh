#!/usr/bin/env bash
# run_fuzzer.sh FUZZER SEED_DIR SECONDS: runs a libFuzzer target from its seeds for
# a few seconds. New inputs go to a scratch folder, so the seed corpus stays as it
# is; a crash leaves its input in the scratch folder, which is then kept and named.
set -euo pipefail
fuzzer=$(realpath "$1") seeds=$(realpath "$2") seconds=$3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quibbly-fuzz-$(basename "$fuzzer")-XXXXXX")
cd "$scratch"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1
if "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "$scratch" "$seeds"; then
  cd / && rm -rf "$scratch"
else
  echo "fuzz: $(basename "$fuzzer") failed; its inputs are in $scratch" >&2
  exit 1
fi
