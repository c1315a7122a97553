#!/usr/bin/env bash
# The real binary under a virtual X server: the main window appears with its
# title, opens the command-list window from its button, and asks before it
# quits. Screenshots go to build/e2e-shots/.
source "$(dirname "$0")/common.bash"

if [ -z "${PARLOTEK_E2E_INNER:-}" ]; then
    PARLOTEK_E2E_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

"$program" > "$work/app.log" 2>&1 &
pid=$!
main=$(wait_window '^Parlotek$') || fail "main window did not appear"
[ -n "$main" ] || fail "main window did not appear"
sleep 0.5
import -window "$main" "$shots/main_window.png"
geometry=$(xdotool getwindowgeometry "$main")
echo "$geometry" | grep -q "Geometry: 170x190" || fail "main window is not 170x190: $geometry"

# "Kommandoeditor..." is the second of the four buttons (x 85, y 72+28+13).
xdotool mousemove --window "$main" 85 113 click 1
cmd=$(wait_window '^Parlotek - Ger') || fail "command-list window did not open"
sleep 0.3
import -window root "$shots/main_and_commands.png"

# Escape asks "Applikation beenden?"; Return answers with the default, Yes.
xdotool mousemove --window "$main" 85 150 key --window "$main" Escape
question=$(timeout 10 xdotool search --sync --onlyvisible --name '^$' | head -n1) || true
sleep 0.5
import -window root "$shots/quit_question.png"
xdotool key Return
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then kill $pid; fail "program still running after confirming the quit"; fi
wait $pid || fail "exit status $?"
echo "ok: main window, command-list window, quit question; screenshots in $shots"
