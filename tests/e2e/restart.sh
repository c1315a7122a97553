#!/usr/bin/env bash
# The real binary comes back as it was left: started with a configuration
# file it places its windows; a window moved and one hidden by the user are
# written back at exit and come back so at the next start.
source "$(dirname "$0")/common.bash"

if [ -z "${PARLOTEK_E2E_INNER:-}" ]; then
    PARLOTEK_E2E_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

ini="$work/program/Parlotek.ini"
cat > "$ini" <<'INI'
[WINDOWPOS]
WinCmdOn = 1
WinPrgOn = 1
WinPtkOn = 0
WinSetOn = 0
WinMainX = 20
WinMainY = 700
WinCmdX = 300
WinCmdY = 150
WinCmdW = 650
WinCmdH = 420
WinPrgX = 30
WinPrgY = 40
WinPrgW = 700
WinPrgH = 450

[APPLIKATION]
AppAboutAuto = 0
INI

position() { xdotool getwindowgeometry "$1" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p'; }

quit() { # the main window's Escape, then Return answers the question with Yes
    xdotool mousemove --window "$1" 85 150 key --window "$1" Escape
    sleep 0.5
    xdotool key Return
    for _ in $(seq 50); do kill -0 "$2" 2>/dev/null || return 0; sleep 0.1; done
    kill "$2"
    fail "the program did not end after the quit question"
}

# ---- first start -----------------------------------------------------------
"$program" > "$work/app1.log" 2>&1 &
pid=$!
main=$(wait_window '^Parlotek$') || fail "main window did not appear"
cmd=$(wait_window '^Parlotek - Ger') || fail "the command-list window was not opened"
prg=$(wait_window '^Parlotek - Programm$') || fail "the program window was not opened"
sleep 1 # the deferred start-up has run
[ "$(position "$cmd")" = "300 150" ] || fail "command-list window at $(position "$cmd"), not 300 150"
[ "$(position "$prg")" = "30 40" ] || fail "program window at $(position "$prg"), not 30 40"
[ "$(position "$main")" = "20 700" ] || fail "main window at $(position "$main"), not 20 700"
import -window root "$shots/restart_first.png"

# The user moves the program window and hides the command-list window with
# its button in the main window ("Kommandoeditor...", the second one).
xdotool windowmove "$prg" 420 260
sleep 0.3
xdotool mousemove --window "$main" 85 113 click 1
sleep 0.5
xdotool search --onlyvisible --name '^Parlotek - Ger' >/dev/null && fail "the command-list window is still shown"
quit "$main" $pid

grep -q "^WinCmdOn = 0$" "$ini" || fail "the hidden window was not written as hidden"
grep -q "^WinPrgX = 420$" "$ini" && grep -q "^WinPrgY = 260$" "$ini" || fail "the moved window's place was not written"
grep -q "^WinCmdX = 300$" "$ini" || fail "the hidden window lost its place"

# ---- second start: the same places and windows ------------------------------
"$program" > "$work/app2.log" 2>&1 &
pid=$!
main=$(wait_window '^Parlotek$') || fail "main window did not appear again"
prg=$(wait_window '^Parlotek - Programm$') || fail "the program window was not opened again"
sleep 1.2 # shown briefly, the hidden one is hidden again by the deferred start-up
[ "$(position "$prg")" = "420 260" ] || fail "program window at $(position "$prg"), not 420 260"
xdotool search --onlyvisible --name '^Parlotek - Ger' >/dev/null && fail "the command-list window came back shown"
import -window root "$shots/restart_second.png"
quit "$main" $pid
echo "ok: windows placed from the configuration, moved and hidden ones come back so"
