#!/usr/bin/env bash
# Backend load runs: quibbly-server (and PostgreSQL) pinned to cores 0,1, an
# open-loop generator on the other cores at 1000 operations/s for 60 s, then a
# saturation ramp. Prints one JSON report per engine. Then the room-service
# load runs of rooms/run.sh.
# Usage: bench/online/run.sh BUILD_DIR
set -u
build="${1:?usage: bench/online/run.sh BUILD_DIR}"
load="$build/bench/online/backend/online_backend_load"
[[ -x "$load" ]] || { echo "build $load first" >&2; exit 1; }
status=0
# PostgreSQL gets 16 connections: with fsync on, more commits in flight share each sync.
echo "== backend load on postgresql"
"$load" --engine postgresql --db-pool 16 --rate 1000 --seconds 60 --accounts 60000 --cores 0,1 --saturation || status=1
echo "== backend load on sqlite"
"$load" --engine sqlite --rate 1000 --seconds 60 --accounts 60000 --cores 0,1 --saturation || status=1
echo "== room service load"
bash "$(dirname "$0")/rooms/run.sh" "$build" || status=1
exit $status
