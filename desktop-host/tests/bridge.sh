#!/usr/bin/env bash
# Xvfb test of the real host (its probe build) against the real workspace server serving a test
# page. Proves: the page's permitted calls work and refused ones are rejected; closing "main"
# hides it and the tray brings it back without reloading the page; badge, overlay and tray icon
# repaint reach the backend, and the badge the launcher signal on the session bus; a notification reaches the desktop's notification server (a stand-in
# on a private session bus); mail addresses go to the default handler; a second launch reveals
# the hidden main window; meeting windows open once and re-open through show and focus; a window
# with a generated label gets no permissions; a frame of another site cannot reach the host;
# "Quit" ends the program with status 0.
#
# Usage: bridge.sh HOST_PROBE_BINARY SERVER_BINARY NOTIFICATION_DAEMON SITE_FOLDER
set -euo pipefail
# A host built with the Sanitize build type reports system libraries' leaks at exit; see the file.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan-system-libraries.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

if [[ ${1:-} != --inside ]]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/qv-host-bridge.XXXXXX")
    group=""
    cleanup() {
        local status=$?
        # Also after success: children left behind keep the group even when its leader is gone.
        if [[ -n $group ]]; then
            kill -TERM -- "-$group" 2>/dev/null || true
            sleep 0.3
            kill -KILL -- "-$group" 2>/dev/null || true
        fi
        if ((status != 0)); then
            for log in test server host daemon; do
                echo "--- $log log" >&2
                cat "$work/$log.log" >&2 2>/dev/null || true
            done
            echo "--- last state" >&2
            cat "$work/state" >&2 2>/dev/null || true
        fi
        rm -rf "$work"
        exit "$status"
    }
    trap cleanup EXIT
    trap 'exit 130' INT TERM
    # Everything runs in one new session, so one signal to its group ends all of it.
    setsid xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$0" --inside "$work" "$@" \
        >"$work/test.log" 2>&1 &
    runner_pid=$!
    group=$runner_pid
    deadline=$((SECONDS + 120))
    while kill -0 "$runner_pid" 2>/dev/null; do
        if ((SECONDS >= deadline)); then
            echo "host_bridge: timed out after 120 s" >&2
            exit 1
        fi
        sleep 0.2
    done
    status=0
    wait "$runner_pid" || status=$?
    cat "$work/test.log"
    exit "$status"
fi

# --- inside the private display and session bus ----------------------------------------------------
shift
work=$1 host_bin=$2 server_bin=$3 daemon_bin=$4 site=$5
deadline=$((SECONDS + 100))
host_pid=""
# Stop what this side started before the private bus and display go away.
trap 'kill $(jobs -p) 2>/dev/null || true' EXIT

fail() {
    echo "host_bridge: FAIL: $*"
    exit 1
}
step() { echo "host_bridge: $*"; }

# Private XDG folders: the host's data, and a default handler for mail addresses that only writes
# down what it was given.
export XDG_DATA_HOME="$work/xdg/data" XDG_CACHE_HOME="$work/xdg/cache" XDG_CONFIG_HOME="$work/xdg/config"
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
cat >"$work/record-opened" <<EOF
#!/bin/sh
echo "\$1" >> "$work/opened.txt"
EOF
chmod +x "$work/record-opened"
cat >"$XDG_DATA_HOME/applications/qv-test-mail.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Test mail handler
Exec=$work/record-opened %u
MimeType=x-scheme-handler/mailto;
EOF
printf '[Default Applications]\nx-scheme-handler/mailto=qv-test-mail.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"

"$daemon_bin" "$work/notifications.txt" >"$work/daemon.log" 2>&1 &
until [[ -e $work/notifications.txt ]]; do
    ((SECONDS < deadline)) || fail "notification server did not start"
    sleep 0.05
done

"$server_bin" --web-root "$site" --web-port 0 --api-port 0 --storage-port 0 --data-dir "$work/data" \
    2>"$work/server.log" &
web_port=""
while [[ -z $web_port ]]; do
    ((SECONDS < deadline)) || fail "server did not report ready"
    web_port=$(grep -o '"web_port":"[0-9]*"' "$work/server.log" | head -n1 | grep -o '[0-9]\+' || true)
    [[ -n $web_port ]] || sleep 0.05
done
origin="http://127.0.0.1:$web_port"

sandbox_switch=()
if ! bwrap --ro-bind / / true 2>/dev/null; then
    sandbox_switch=(WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1)
fi
host_env=(env QV_HOST_WEB_URL="$origin/" QV_HOST_DEV_URL="$origin" "${sandbox_switch[@]}")

# Docks and panels read the badge from the Unity launcher API's signal on the session bus.
dbus-monitor --session "type='signal',interface='com.canonical.Unity.LauncherEntry'" >"$work/launcher.txt" 2>&1 &

mkfifo "$work/control"
exec 3<>"$work/control"
"${host_env[@]}" QV_HOST_PROBE_DIR="$work" "$host_bin" >"$work/host.log" 2>&1 &
host_pid=$!

send() { echo "$*" >&3; }

# Waits until the host's state has a line matching the extended regular expression.
wait_for() {
    local pattern=$1 what=$2
    while :; do
        kill -0 "$host_pid" 2>/dev/null || fail "host exited while waiting for $what"
        send state
        sleep 0.1
        if grep -Eq -- "$pattern" "$work/state" 2>/dev/null; then
            return 0
        fi
        ((SECONDS < deadline)) || fail "timed out waiting for $what"
    done
}

title_word() { # title_word LABEL KEY
    grep -E "^window $1 title " "$work/state" | grep -oE "(^| )$2=[^ ]*" | head -n1 | cut -d= -f2
}

step "page loads with the bridge; the notification script got permission; a foreign frame is cut off"
wait_for "^window main title .*bridge=yes" "the bridge in the main page"
wait_for "^window main title .*perm=granted" "notification permission"
wait_for "^window main title .*frame=undefined/undefined" "the frame's report"

step "permitted calls succeed, refused calls are rejected"
send "eval main checks()"
for word in badge=ok close=refused file=refused show=refused mail=ok tray=ok overlay=ok; do
    wait_for "^window main title .* $word( |$)" "$word"
done
wait_for "^badge main 5$" "the badge in the backend"
until grep -A8 'member=Update' "$work/launcher.txt" 2>/dev/null | grep -q 'int64 5'; do
    ((SECONDS < deadline)) || fail "no launcher badge signal with the count"
    sleep 0.1
done
wait_for "^overlay main 16x16$" "the overlay icon"
wait_for "^tray main-tray tooltip Quorvane — 5 unread$" "the tray tooltip"
wait_for "^notification Hello from Quorvane	Standup in 5	shown$" "the notification"
grep -q "^Hello from Quorvane	Standup in 5$" "$work/notifications.txt" || fail "the notification server got nothing"
until grep -q '^mailto:team@example.com$' "$work/opened.txt" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "the mail handler was not started"
    sleep 0.1
done
if grep -q '^opened ' "$work/state"; then
    grep '^opened ' "$work/state" | grep -qv '^opened mailto:team@example.com$' && fail "something else was opened"
fi

icon=$(grep -E '^tray main-tray icon ' "$work/state" | awk '{print $5}')
version=$(grep -E '^tray main-tray icon ' "$work/state" | awk '{print $4}')
((version >= 2)) || fail "the tray icon was not repainted (version $version)"
dot=$(convert "$icon" -format '%[fx:int(255*p{26,6}.r)] %[fx:int(255*p{26,6}.g)]' info:)
read -r red green <<<"$dot"
((red > 200 && green < 100)) || fail "no red dot on the tray icon ($dot at 26,6 of $icon)"
corner=$(convert "$icon" -format '%[fx:int(255*p{16,20}.a)]' info:)
((corner > 200)) || fail "the tray icon lost the application icon"

step "closing main hides it; the tray brings it back without reloading the page"
boot=$(title_word main boot)
count=$(title_word main count)
send "close main"
wait_for "^window main visible 0$" "main hidden"
sleep 0.5
send "menu main-tray show"
wait_for "^window main visible 1$" "main shown again"
[[ $(title_word main boot) == "$boot" ]] || fail "the page was reloaded"
(($(title_word main count) >= count)) || fail "the page's counter went back"

step "only a released left click on the tray reveals main"
send "close main"
wait_for "^window main visible 0$" "main hidden"
send "tray main-tray right up"
send "tray main-tray left down"
send "tray main-tray middle up"
sleep 0.5
wait_for "^window main visible 0$" "main still hidden"
send "tray main-tray left up"
wait_for "^window main visible 1$" "main shown by a left click"

step "a second launch reveals the hidden main window"
send "close main"
wait_for "^window main visible 0$" "main hidden"
"${host_env[@]}" timeout 20 "$host_bin" >>"$work/host.log" 2>&1 || fail "the second launch did not hand over"
wait_for "^window main visible 1$" "main revealed by the second launch"
[[ $(title_word main boot) == "$boot" ]] || fail "the page was reloaded"

step "a meeting window opens once; asking again shows and focuses it"
send "eval main openMeeting('abc')"
wait_for "^window meeting-abc visible 1$" "the meeting window"
wait_for "^window main title .* meeting=ok" "the create call"
wait_for "^window main title .* created=meeting-abc" "the window-created event"
wait_for "^window meeting-abc url $origin/meetingroom/abc$" "the meeting page"
send "eval main openMeeting('abc')"
wait_for "^window main title .* reshow=ok refocus=ok" "show and focus of the open meeting"
(($(grep -c '^window meeting-.* visible ' "$work/state") == 1)) || fail "a second meeting window was opened"

step "with a meeting visible, a second launch leaves the hidden main window alone"
send "close main"
wait_for "^window main visible 0$" "main hidden"
"${host_env[@]}" timeout 20 "$host_bin" >>"$work/host.log" 2>&1 || fail "the second launch did not hand over"
sleep 0.5
wait_for "^window main visible 0$" "main still hidden"
send "menu main-tray show"
wait_for "^window main visible 1$" "main shown from the tray"

step "a window with a generated label gets no permissions"
send "eval main openGenerated()"
wait_for "^window window-1733990000000-9f3a title .*bridge=yes" "the generated window's page"
send "eval window-1733990000000-9f3a checks()"
wait_for "^window window-1733990000000-9f3a title .* badge=refused" "the refusal in the generated window"
wait_for "^window window-1733990000000-9f3a title .* mail=refused" "the refusal in the generated window"
grep -q '^badge window-' "$work/state" && fail "the generated window changed a badge"

step "closing a meeting window really closes it"
send "close meeting-abc"
wait_for "^window main visible 1$" "main untouched"
while grep -q '^window meeting-abc ' "$work/state"; do
    ((SECONDS < deadline)) || fail "the meeting window did not close"
    send state
    sleep 0.1
done

step "Quit ends the program with status 0"
send "menu main-tray quit"
status=0
for _ in $(seq 1 100); do
    kill -0 "$host_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$host_pid" 2>/dev/null && fail "the host did not quit"
wait "$host_pid" || status=$?
((status == 0)) || fail "the host exited with status $status"
step "ok"
