#!/usr/bin/env bash
# How the backend grows from one server to three on one PostgreSQL: rounds of
# saturation ramps of online_backend_load with the shipped server settings,
# each round 1, 2 and 3 servers back to back (so the three see the same
# moment of a shared machine). Server n runs on cores 2n,2n+1, the database on
# DB_CORES (6-9 by default), the generator on the cores left; the servers and
# the database at nice -10. Prints one JSON report per run (the steps first).
# Usage: bench/online/backend/growth.sh BUILD_DIR [ROUNDS] [DB_CORES] [ACCOUNTS] [more options]
set -u
build="${1:?usage: bench/online/backend/growth.sh BUILD_DIR [ROUNDS] [DB_CORES] [ACCOUNTS] [more options]}"
rounds="${2:-2}"
db_cores="${3:-6-9}"
accounts="${4:-60000}"
shift $(( $# < 4 ? $# : 4 ))
load="$build/bench/online/backend/online_backend_load"
[[ -x "$load" ]] || { echo "build $load first" >&2; exit 1; }
status=0
for round in $(seq 1 "$rounds"); do
  for nodes in 1 2 3; do
    cores="0,1"
    [[ $nodes -ge 2 ]] && cores="$cores:2,3"
    [[ $nodes -ge 3 ]] && cores="$cores:4,5"
    echo "== round $round: $nodes server(s)"
    "$load" --engine postgresql --db-pool 16 --accounts "$accounts" --rate 1000 --seconds 10 --saturation \
      --nodes "$nodes" --node-cores "$cores" --db-cores "$db_cores" --ramp-from 2000 --nice -10 "$@" || status=1
  done
done
exit $status
