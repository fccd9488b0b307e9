#!/usr/bin/env bash
# Start-up benchmark of the real host: time from process start to the main window's first page
# load (the web client served by the workspace server), and peak memory of the host process and
# of WebKit's helper processes. Each run ends by itself after the first load (snapshot mode).
#
# Usage: startup.sh HOST_BINARY SERVER_BINARY CLIENT_DIST [RUNS]
set -euo pipefail

if [[ ${1:-} != --inside ]]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$0" --inside "$@"
fi
shift
host_bin=$1 server_bin=$2 dist=$3 runs=${4:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/qv-host-bench.XXXXXX")
server_pid=""
cleanup() {
    [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

"$server_bin" --web-root "$dist" --web-port 0 --api-port 0 --storage-port 0 --data-dir "$work/data" \
    2>"$work/server.log" &
server_pid=$!
web_port=""
for _ in $(seq 1 100); do
    web_port=$(grep -o '"web_port":"[0-9]*"' "$work/server.log" | head -n1 | grep -o '[0-9]\+' || true)
    [[ -n $web_port ]] && break
    sleep 0.1
done
[[ -n $web_port ]] || { echo "server did not start" >&2; exit 1; }

sandbox_switch=()
bwrap --ro-bind / / true 2>/dev/null || sandbox_switch=(WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1)

# Peak resident memory (VmHWM, KiB) of a process, read while it runs.
peak_of() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status" 2>/dev/null || true; }
# WebKit's web and network processes run under bubblewrap: grandchildren of the host.
descendants() {
    local child
    for child in $(pgrep -P "$1" 2>/dev/null || true); do
        echo "$child"
        descendants "$child"
    done
}

printf '%-4s %14s %14s %24s %20s\n' run first_load_ms host_peak_kib largest_helper_peak_kib helpers_peak_sum_kib
for run in $(seq 1 "$runs"); do
    rm -rf "$work/xdg"
    env XDG_DATA_HOME="$work/xdg/data" XDG_CACHE_HOME="$work/xdg/cache" XDG_CONFIG_HOME="$work/xdg/config" \
        QV_HOST_WEB_URL="http://127.0.0.1:$web_port/" QV_HOST_DEV_URL="http://127.0.0.1:$web_port" \
        QV_HOST_SNAPSHOT="$work/snapshot.png" "${sandbox_switch[@]}" "$host_bin" 2>"$work/host.log" &
    host_pid=$!
    declare -A helper_peaks=()
    run_deadline=$((SECONDS + 60))
    while kill -0 "$host_pid" 2>/dev/null; do
        ((SECONDS < run_deadline)) || kill "$host_pid" 2>/dev/null || true
        for child in $(descendants "$host_pid"); do
            peak=$(peak_of "$child")
            [[ -n $peak ]] && ((peak > ${helper_peaks[$child]:-0})) && helper_peaks[$child]=$peak
        done
        sleep 0.05
    done
    largest=0 sum=0
    for pid in "${!helper_peaks[@]}"; do
        ((helper_peaks[$pid] > largest)) && largest=${helper_peaks[$pid]}
        sum=$((sum + helper_peaks[$pid]))
    done
    unset helper_peaks
    wait "$host_pid" || true
    ms=$(grep '"event":"host.first_page_loaded"' "$work/host.log" | grep -o '"ms":"[0-9]*"' | grep -o '[0-9]\+' ||
        echo "?")
    host_peak=$(grep -o '"peak_rss_kib":"[0-9]*"' "$work/host.log" | grep -o '[0-9]\+' || echo "?")
    printf '%-4s %14s %14s %24s %20s\n' "$run" "$ms" "$host_peak" "$largest" "$sum"
done
