#!/usr/bin/env bash
# Runs the server benchmarks on a private PostgreSQL server: starts the tests' throwaway
# server for the build (tests/server/pgserver.sh), runs server_bench and the cost sheet
# opened and loaded on the server (costsheet_bench) with the arguments given, and stops the
# server and removes its folder whatever happened.
#   bench/run-server-bench.sh [BUILD_FOLDER] [benchmark options...]
# BUILD_FOLDER defaults to build/release; e.g.
#   bench/run-server-bench.sh build/release --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/release
if [ $# -gt 0 ] && [ -d "$1" ]; then build=$(realpath -- "$1"); shift; fi
state=$build/pgserver
script=$root/tests/server/pgserver.sh
trap '"$script" stop "$state"' EXIT
"$script" start "$state"
"$build/bin/server_bench" "$@"
"$build/bin/costsheet_bench" --benchmark_filter=OnServer "$@"
