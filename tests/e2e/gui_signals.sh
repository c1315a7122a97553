#!/usr/bin/env bash
# The real GUI ends in order on SIGTERM, SIGINT and SIGHUP, also while a
# modal message box is open: within a second, with its configuration
# written; the simulated instrument of --demo ends with it.
source "$(dirname "$0")/common.bash"

if [ -z "${PARLOTEK_E2E_INNER:-}" ]; then
    PARLOTEK_E2E_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

ini="$work/program/Parlotek.ini"
cp "$build/parlotek-sim" "$work/program/"  # --demo starts it from the program directory
for signal in TERM INT HUP; do
    rm -f "$ini"
    "$program" --demo > "$work/app.log" 2>&1 &
    pid=$!
    main=$(wait_window '^Parlotek$') || fail "main window did not appear"
    sleep 1 # the deferred start-up has run
    sim_pid=$(pgrep -P $pid parlotek-sim || true)
    [ -n "$sim_pid" ] || fail "--demo started no parlotek-sim"
    # Escape in the main window asks whether to quit: a modal message box.
    xdotool mousemove --window "$main" 85 150 key --window "$main" Escape
    sleep 0.8
    [ "$signal" = TERM ] && import -window root "$shots/gui_signal_dialog.png"
    kill -$signal $pid
    ended=0
    for _ in $(seq 10); do kill -0 $pid 2>/dev/null || { ended=1; break; }; sleep 0.1; done
    if [ $ended -eq 0 ]; then
        kill -KILL $pid
        fail "SIG$signal with a message box open: the program did not end within a second"
    fi
    wait $pid || true
    [ -s "$ini" ] || fail "SIG$signal: the configuration was not written"
    for _ in $(seq 20); do kill -0 "$sim_pid" 2>/dev/null || break; sleep 0.05; done
    kill -0 "$sim_pid" 2>/dev/null && [ "$(ps -o stat= -p "$sim_pid" | cut -c1)" != Z ] \
        && { kill "$sim_pid"; fail "SIG$signal: parlotek-sim outlived the program"; }
done
echo "ok: SIGTERM, SIGINT and SIGHUP end the program in order with a message box open"
