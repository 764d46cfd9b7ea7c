#!/usr/bin/env bash
# Room-service load runs: quibbly-server with one I/O thread pinned to one core,
# the load generator's threads on the others.
#   1. stress: 4000 clients in 1000 rooms of 4 for 120 s, every client writing
#      its view at 2 Hz (about 20 times a fast player's solves);
#   2. full fan-out: one writer per room at 25 Hz, so every client gets a frame
#      on every tick, at 2000, 3000 and 4000 clients for 30 s each.
# The generator's threads spin instead of sleeping in epoll (see rooms_load.cpp);
# one stress run is repeated with them sleeping, for comparison.
# The server runs at nice -10, so that other work on a shared machine does not
# preempt it in the middle of a tick. Prints one JSON report per run.
# Usage: bench/online/rooms/run.sh BUILD_DIR [SERVER_CORE]
set -u
build="${1:?usage: bench/online/rooms/run.sh BUILD_DIR [SERVER_CORE]}"
core="${2:-2}"
load="$build/bench/online/rooms/online_rooms_load"
[[ -x "$load" ]] || { echo "build $load first" >&2; exit 1; }
status=0
echo "== stress: 4000 clients, 1000 rooms of 4, 2 Hz each, 120 s"
"$load" --clients 4000 --seconds 120 --rate 2 --writers 4 --server-core "$core" --threads 4 --server-nice -10 || status=1
echo "== stress again with a sleeping generator (its wake-ups are charged to the server's sends), 60 s"
"$load" --clients 4000 --seconds 60 --rate 2 --writers 4 --server-core "$core" --threads 4 --server-nice -10 --no-spin || status=1
for n in 2000 3000 4000; do
  echo "== full fan-out: $n clients, one writer a room at 25 Hz, 30 s"
  "$load" --clients "$n" --seconds 30 --rate 25 --writers 1 --server-core "$core" --threads 4 --server-nice -10 || status=1
done
exit $status
