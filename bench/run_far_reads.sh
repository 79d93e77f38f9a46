#!/usr/bin/env bash
# Runs bench_lists of a build directory on SQLite and on a throw-away
# PostgreSQL server (started here, stopped at the end): by default the cases
# of reading far into a list, New among many documents and the page at depth
# with ten lines a date; a second argument is another --benchmark_filter
# ('.' for every case). Nothing else should run meanwhile.
#   bench/run_far_reads.sh build
#   bench/run_far_reads.sh /other/worktree/build 'FarRead'
set -euo pipefail
build=${1:?usage: bench/run_far_reads.sh BUILD_DIR [FILTER]}
filter=${2:-FarRead|NewDocument|TenADay}
here=$(cd "$(dirname "$0")/.." && pwd)
program=$(cd "$build" && pwd)/bench/bench_lists
[ -x "$program" ] || { echo "run_far_reads: $program is not built" >&2; exit 1; }
eval "$("$here/scripts/start-postgres")"
trap '"$here/scripts/start-postgres" stop "$LC_PG_DIR"' EXIT
QT_QPA_PLATFORM=offscreen "$program" --benchmark_filter="$filter"
