#!/usr/bin/env bash
# Host smoke test: the real workspace server serves a one-colour page, the real host shows it under
# a private X display and D-Bus session, writes a snapshot of its web view once the page has
# loaded and exits; the snapshot must be mostly the page's colour.
#
# Usage: smoke.sh HOST_BINARY SERVER_BINARY SITE_FOLDER
set -euo pipefail
# A host built with the Sanitize build type reports system libraries' leaks at exit; see the file.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan-system-libraries.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

host_bin=$1
server_bin=$2
site=$3
page_colour='#3a7bd5'
deadline=$((SECONDS + 60))

work=$(mktemp -d "${TMPDIR:-/tmp}/qv-host-smoke.XXXXXX")
server_pid=""
host_pid=""

cleanup() {
    local status=$?
    # The host runs in its own session (setsid), so its process group also holds xvfb-run,
    # Xvfb, the D-Bus daemon and the web processes.
    if [[ -n $host_pid ]]; then
        kill -TERM -- "-$host_pid" 2>/dev/null || true
    fi
    if [[ -n $server_pid ]]; then
        kill -TERM "$server_pid" 2>/dev/null || true
    fi
    sleep 0.2
    if [[ -n $host_pid ]]; then
        kill -KILL -- "-$host_pid" 2>/dev/null || true
    fi
    if [[ -n $server_pid ]]; then
        kill -KILL "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    if ((status != 0)); then
        echo "--- server log" >&2; cat "$work/server.log" >&2 2>/dev/null || true
        echo "--- host log" >&2; cat "$work/host.log" >&2 2>/dev/null || true
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
    echo "host_smoke: $*" >&2
    exit 1
}

# Port 0 lets the server pick free ports; it reports the web port in its ready line.
"$server_bin" --web-root "$site" --web-port 0 --api-port 0 --storage-port 0 \
    --data-dir "$work/data" 2>"$work/server.log" &
server_pid=$!

web_port=""
while [[ -z $web_port ]]; do
    ((SECONDS < deadline)) || fail "server did not report ready"
    kill -0 "$server_pid" 2>/dev/null || fail "server exited early"
    web_port=$(grep -o '"web_port":"[0-9]*"' "$work/server.log" | head -n1 | grep -o '[0-9]\+' || true)
    [[ -n $web_port ]] || sleep 0.1
done

snapshot="$work/snapshot.png"
# WebKit's web processes run in a bubblewrap sandbox, which needs user namespaces; containers
# often forbid them. Only then, and only here, is the sandbox switched off.
sandbox_switch=()
if ! bwrap --ro-bind / / true 2>/dev/null; then
    sandbox_switch=(WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1)
fi
# The host's cookies, caches and page data go to the test's folder, not the user's.
setsid env \
    XDG_DATA_HOME="$work/xdg/data" XDG_CACHE_HOME="$work/xdg/cache" XDG_CONFIG_HOME="$work/xdg/config" \
    QV_HOST_WEB_URL="http://127.0.0.1:$web_port/" \
    QV_HOST_SNAPSHOT="$snapshot" \
    "${sandbox_switch[@]}" \
    xvfb-run -a -s "-screen 0 1920x1080x24" \
    dbus-run-session -- "$host_bin" >"$work/host.log" 2>&1 &
host_pid=$!

while kill -0 "$host_pid" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "host did not finish within 60 s"
    sleep 0.2
done
host_status=0
wait "$host_pid" || host_status=$?
host_pid=""
((host_status == 0)) || fail "host exited with status $host_status"
[[ -s $snapshot ]] || fail "no snapshot written"

# Share of the snapshot's pixels that have the page's colour: a blank or unloaded view has none.
share=$(convert "$snapshot" -fuzz 3% -fill black +opaque "$page_colour" -fill white -opaque "$page_colour" \
    -colorspace Gray -format '%[fx:mean]' info:)
width=$(identify -format '%w' "$snapshot")
echo "host_smoke: snapshot ${width}px wide, page colour share $share"
awk -v s="$share" 'BEGIN { exit !(s > 0.5) }' || fail "snapshot does not show the page (colour share $share)"
((width >= 800)) || fail "snapshot is only ${width}px wide"
echo "host_smoke: ok"
