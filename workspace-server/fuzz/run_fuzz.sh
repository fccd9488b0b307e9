#!/usr/bin/env bash
# Fuzzes the GraphQL request parser, document parser, validator and executor (graphql_fuzz.cpp)
# for a bounded time; never part of the tests. Usage:
#   workspace-server/fuzz/run_fuzz.sh [seconds=600] [build-dir=build-fuzz]
# The working corpus grows in $QV_FUZZ_DIR (default /tmp/qv-fuzz), starting from seeds/; a
# crash leaves its input there as crash-<hash>, to be added to the regression tests.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-600}
build=${2:-$root/build-fuzz}
work=${QV_FUZZ_DIR:-/tmp/qv-fuzz}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_HOST=OFF -DQV_BUILD_FUZZERS=ON
fi
nice -n 10 ninja -j2 -C "$build" graphql_fuzz

mkdir -p "$work/corpus"
cp -n "$root"/workspace-server/fuzz/seeds/* "$work/corpus/"
echo "fuzzing for ${seconds}s; corpus and any crash in $work"
nice -n 10 "$build/workspace-server/src/graphql/graphql_fuzz" "$work/corpus" -max_len=4096 \
  -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/"
