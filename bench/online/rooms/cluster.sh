#!/usr/bin/env bash
# The room-service load across servers, in rounds so that each set-up sees the
# same moment of a shared machine: 4000 clients in rooms of four at 2 Hz each
#   a. on one server on its own SQLite, rooms joined by id (the one-server run);
#   b. on one server with the directory (PostgreSQL and Redis), seated by
#      random joins, as a cluster of one;
#   c. on three servers with the directory, clients spread over them;
# (all started as a crowd, 5000 a second), then b and c again with clients
# started at 500 a second, for the join path without the crowd, then 12000
# clients on the three (each server with the clients of the one-server run).
# Servers on cores 2, 3, 4 at nice -10, PostgreSQL and Redis
# on core 5, the generator on the cores left. Prints one JSON report per run.
# Usage: bench/online/rooms/cluster.sh BUILD_DIR [ROUNDS] [SECONDS] [SETS]
# SETS picks the sets to run, "abcefg" by default.
set -u
build="${1:?usage: bench/online/rooms/cluster.sh BUILD_DIR [ROUNDS] [SECONDS]}"
rounds="${2:-2}"
seconds="${3:-60}"
sets="${4:-abcefg}"
load="$build/bench/online/rooms/online_rooms_load"
[[ -x "$load" ]] || { echo "build $load first" >&2; exit 1; }
common=(--rate 2 --writers 4 --seconds "$seconds" --server-nice -10)
# run SET ARGS...: one load run of a set, when SETS has it.
run() {
  local set="$1"; shift
  [[ "$sets" == *"$set"* ]] || return 0
  "$load" "$@" "${common[@]}" || status=1
}
status=0
for round in $(seq 1 "$rounds"); do
  [[ "$sets" == *a* ]] && echo "== round $round: a. 4000 clients, one server, rooms by id"
  run a --clients 4000 --threads 4 --server-core 2
  [[ "$sets" == *b* ]] && echo "== round $round: b. 4000 clients, one server with the directory"
  run b --clients 4000 --threads 4 --nodes 1 --server-cores 2 --db-cores 5
  [[ "$sets" == *c* ]] && echo "== round $round: c. 4000 clients, three servers with the directory"
  run c --clients 4000 --threads 4 --nodes 3 --server-cores 2,3,4 --db-cores 5
done
# The join path without the crowd: clients start at 500 a second.
for round in $(seq 1 "$rounds"); do
  [[ "$sets" == *e* ]] && echo "== round $round: e. 4000 clients started at 500/s, one server with the directory"
  run e --clients 4000 --threads 4 --nodes 1 --server-cores 2 --db-cores 5 --join-rate 500
  [[ "$sets" == *f* ]] && echo "== round $round: f. 4000 clients started at 500/s, three servers with the directory"
  run f --clients 4000 --threads 4 --nodes 3 --server-cores 2,3,4 --db-cores 5 --join-rate 500
done
# Each of three servers with the clients of the one-server run (started at
# 1000/s: a crowd of 9000 searches overflows the servers' database queues).
for round in $(seq 1 "$rounds"); do
  [[ "$sets" == *g* ]] && echo "== round $round: g. 12000 clients started at 1000/s, three servers with the directory"
  run g --clients 12000 --threads 8 --nodes 3 --server-cores 2,3,4 --db-cores 5 --join-rate 1000
done
exit $status
