#!/usr/bin/env bash
# Runs the workspace server benchmarks and prints the figures recorded in docs/benchmarks.md:
#   1. parse + validate + execute of GetTasksNew, GetProjects, SetMessage and SetTask (Google Benchmark),
#      then the graphql-js reference on the same file in the same run, with the ratio;
#   2. HTTP throughput and latency with wrk at 1 and 64 connections (GetTasksNew, signed in);
#   3. fan-out of one task change to 1,000 subscribers;
#   4. an upload of a 1 GiB file to storage and its download, with the server's peak memory.
# Never part of the tests. Usage (from anywhere):
#   workspace-server/bench/run_benchmarks.sh [release-build-dir]      (default: build-bench)
# QV_BENCH_OUT picks the folder for the seeded database and the results (default /tmp/qv-bench);
# QV_BENCH_ONLY=cpu|http|fanout|upload runs one part.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
bench=$root/workspace-server/bench
build=${1:-$root/build-bench}
out=${QV_BENCH_OUT:-/tmp/qv-bench}
only=${QV_BENCH_ONLY:-all}
mkdir -p "$out"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_HOST=OFF
fi
nice -n 10 ninja -j2 -C "$build" quorvane-workspace-server workspace_bench workspace_bench_seed
bin=$build/workspace-server

if { [ "$only" = all ] || [ "$only" = http ]; } && ! command -v wrk >/dev/null; then
  # wrk is a benchmark-only tool, so it is installed here rather than by scripts/bootstrap.
  if [ "$(id -u)" -eq 0 ]; then apt-get install -y wrk; else sudo apt-get install -y wrk; fi
fi

node "$bench/client_operations.mjs" "$out/operations.json"
"$bin/bench/workspace_bench_seed" "$out/workspace.sqlite3" 10000 >"$out/ids.json"
ulimit -n 8192 2>/dev/null || true  # a thousand sockets on each side of the fan-out
load() { echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"; }
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"

if [ "$only" = all ] || [ "$only" = cpu ]; then
  # Each case runs on the two sides back to back (about a second of C++, then two seconds of
  # graphql-js), QV_BENCH_ROUNDS times (default 3); a case's ratio is the median of its
  # rounds' ratios. On a shared machine the speed drifts within seconds, and the two halves of
  # a pair are the closest in time that separate processes can be.
  rounds=${QV_BENCH_ROUNDS:-3}
  cases="GetTasksNew/uncached GetTasksNew/cached GetProjects/uncached GetProjects/cached SetMessage/uncached SetMessage/cached SetTask/uncached SetTask/cached"
  echo "== parse + validate + execute (C++) and graphql-js on the same file, $rounds rounds; $(load)"
  rm -f "$out"/pairs.jsonl
  for r in $(seq "$rounds"); do
    # The C++ side works on its own copy of this file, and the reference on one in memory, so
    # no write of one case reaches the next.
    rm -f "$out/round.sqlite3"* && cp "$out/workspace.sqlite3" "$out/round.sqlite3"
    for c in $cases; do
      cpp=$(QV_BENCH_DB=$out/round.sqlite3 QV_BENCH_OPS=$out/operations.json \
        "$bin/bench/workspace_bench" --benchmark_filter="^$c\$" --benchmark_min_time=1 --benchmark_format=json)
      js=$(node "$bench/graphql_js_reference.mjs" "$out/round.sqlite3" "$out/operations.json" 2 "$c")
      node -e 'const [c, js, round] = process.argv.slice(1); const b = JSON.parse(c).benchmarks[0];
        console.log(JSON.stringify({ round: Number(round), name: b.name, cpp_cpu: b.cpu_time, cpp_wall: b.real_time,
          js_cpu: JSON.parse(js).cpu_us_per_op, js_wall: JSON.parse(js).us_per_op }));' "$cpp" "$js" "$r" >>"$out/pairs.jsonl"
    done
    echo "   round $r done: $(load)"
  done
  node -e '
    const fs = require("fs");
    const median = (xs) => { const s = [...xs].sort((a, b) => a - b); const m = s.length >> 1; return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };
    const byCase = {};
    for (const line of fs.readFileSync(process.argv[1], "utf8").trim().split("\n")) { const p = JSON.parse(line); (byCase[p.name] ??= []).push(p); }
    // The ratio is taken on processor time: on a shared machine wall time follows the neighbours.
    console.log("| Operation | C++ CPU (µs/op) | graphql-js CPU (µs/op) | ratio (median of rounds) | per-round ratios | C++ wall | graphql-js wall |");
    console.log("|---|---|---|---|---|---|---|");
    for (const [name, pairs] of Object.entries(byCase)) {
      const ratios = pairs.map((p) => p.js_cpu / p.cpp_cpu);
      const f = (x) => x.toFixed(1);
      console.log(`| ${name} | ${f(median(pairs.map((p) => p.cpp_cpu)))} | ${f(median(pairs.map((p) => p.js_cpu)))} | ${f(median(ratios))}x | ` +
        `${ratios.map(f).join(", ")} | ${f(median(pairs.map((p) => p.cpp_wall)))} | ${f(median(pairs.map((p) => p.js_wall)))} |`);
    }' "$out/pairs.jsonl"
fi

server_pid=
stop_server() { if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi; }
trap stop_server EXIT
start_server() {
  rm -rf "$out/server" && mkdir -p "$out/server"
  cp "$out/workspace.sqlite3" "$out/server/workspace.sqlite3"
  port=${QV_BENCH_PORT:-4790}
  "$bin/quorvane-workspace-server" --data-dir "$out/server" --api-port "$port" --web-port 0 \
    --storage-port "${QV_BENCH_STORAGE_PORT:-4792}" --io-threads 2 --log-level warn --web-root "$out/server" >"$out/server.log" 2>&1 &
  server_pid=$!
  api=http://127.0.0.1:$port/
  for _ in $(seq 50); do
    curl -s -o /dev/null "$api" && return 0
    sleep 0.2
  done
  echo "the server did not start; see $out/server.log" >&2
  exit 1
}

if [ "$only" = all ] || [ "$only" = http ]; then
  start_server
  cookie=$(curl -s -D - -o /dev/null -H 'content-type: application/json' \
    --data '{"query":"mutation($e:String!,$p:String){login(email:$e,password:$p){token}}","variables":{"e":"bench@quorvane.local","p":"bench-password-not-secret"}}' \
    "$api" | sed -n 's/^[Ss]et-[Cc]ookie: \([^;]*\).*/\1/p' | paste -sd';' | sed 's/;/; /g')
  space=$(node -e 'console.log(JSON.parse(require("fs").readFileSync(process.argv[1])).spaceId)' "$out/ids.json")
  node -e '
    const ops = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
    const body = JSON.stringify({ operationName: "GetTasksNew", query: ops.GetTasksNew, variables: { project: process.argv[2], first: 50, skip: 0 } });
    console.log(`wrk.method = "POST"\nwrk.body = ${JSON.stringify(body)}\nwrk.headers["Content-Type"] = "application/json"\nwrk.headers["Cookie"] = ${JSON.stringify(process.argv[3])}`);
    console.log("done = function(summary, latency, requests) io.write(string.format(\"errors: %d non-2xx: %d\\n\", summary.errors.status + summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout, summary.errors.status)) end");
  ' "$out/operations.json" "$space" "$cookie" >"$out/get_tasks.lua"
  # One request to check that it is answered with data, not an error.
  curl -s -H 'content-type: application/json' -H "cookie: $cookie" --data "$(node -e '
    const ops = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
    console.log(JSON.stringify({ query: ops.GetTasksNew, variables: { project: process.argv[2], first: 50, skip: 0 } }))' "$out/operations.json" "$space")" \
    "$api" >"$out/check.json"; head -c 120 "$out/check.json"; echo
  for connections in 1 64; do
    threads=$([ "$connections" -eq 1 ] && echo 1 || echo 2)
    echo "== wrk, GetTasksNew (50 of 10,000 tasks), $connections connection(s); $(load)"
    wrk -t"$threads" -c"$connections" -d15s --timeout 10s --latency -s "$out/get_tasks.lua" "$api"
    echo "   after: $(load)"
  done
  stop_server
  server_pid=
fi

if [ "$only" = all ] || [ "$only" = fanout ]; then
  start_server
  echo "== fan-out of one EdiTask to 1,000 SubTask subscribers; $(load)"
  node "$bench/fanout.mjs" "$api" "$out/operations.json" 1000 30
  echo "   after: $(load)"
fi

if [ "$only" = all ] || [ "$only" = upload ]; then
  [ -n "${server_pid:-}" ] || start_server
  cookie=$(curl -s -D - -o /dev/null -H 'content-type: application/json' \
    --data '{"query":"mutation($e:String!,$p:String){login(email:$e,password:$p){token}}","variables":{"e":"bench@quorvane.local","p":"bench-password-not-secret"}}' \
    "$api" | sed -n 's/^[Ss]et-[Cc]ookie: \([^;]*\).*/\1/p' | paste -sd';' | sed 's/;/; /g')
  read -r team space < <(node -e 'const w = JSON.parse(require("fs").readFileSync(process.argv[1])); console.log(w.teamId, w.spaceId)' "$out/ids.json")
  [ -f "$out/upload-1g.bin" ] || head -c $((1024 * 1024 * 1024)) /dev/urandom >"$out/upload-1g.bin"
  path="$team/docs/$space/temp/bench-$(date +%s%N)"
  put=$(curl -s -H 'content-type: application/json' -H "cookie: $cookie" \
    --data "{\"query\":\"query(\$f:String!){signedUploadURL(filename:\$f,filetype:\\\"video/mp4\\\"){original}}\",\"variables\":{\"f\":\"$path\"}}" "$api" |
    node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>console.log(JSON.parse(s).data.signedUploadURL.original))')
  before=$(grep VmHWM "/proc/$server_pid/status" | tr -s ' ' | cut -d' ' -f2)
  echo "== upload of 1 GiB to storage on loopback; $(load); server peak memory before: $((before / 1024)) MiB"
  curl -s -o /dev/null -w '   upload: %{http_code} in %{time_total} s, %{speed_upload} bytes/s\n' -T "$out/upload-1g.bin" -H 'content-type: video/mp4' "$put"
  get=$(curl -s -H 'content-type: application/json' -H "cookie: $cookie" \
    --data "{\"query\":\"query(\$u:String!){signedDownloadPublicURLDoc(url:\$u)}\",\"variables\":{\"u\":\"http://127.0.0.1:${QV_BENCH_STORAGE_PORT:-4792}/$path\"}}" "$api" |
    node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>console.log(JSON.parse(s).data.signedDownloadPublicURLDoc))')
  curl -s -o /dev/null -w '   download: %{http_code} in %{time_total} s, %{speed_download} bytes/s, %{size_download} bytes\n' "$get"
  after=$(grep VmHWM "/proc/$server_pid/status" | tr -s ' ' | cut -d' ' -f2)
  echo "   server peak memory after: $((after / 1024)) MiB; $(load)"
  rm -f "$out/upload-1g.bin"
fi
