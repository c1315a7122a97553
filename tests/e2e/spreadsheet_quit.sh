#!/usr/bin/env bash
# Ending the program in the middle of a run with the spreadsheet output: the
# GUI quit by the main window's quit button and by SIGTERM, SIGINT and SIGHUP,
# and parlotek-run stopped by SIGTERM, each write the workbook of the run as
# at its end (every answer that the protocol holds), complete, and leave no
# temporary file beside it.
source "$(dirname "$0")/common.bash"

if [ -z "${PARLOTEK_E2E_INNER:-}" ]; then
    PARLOTEK_E2E_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

python=/usr/bin/python3
reader="$source_dir/tests/support/read_sheet.py"
log="$work/program/Log"
cp "$build/parlotek-sim" "$work/program/"  # --demo starts it from the program directory

# A measurement that would run for a long time: the voltage read again and
# again, each answer a number cell one row below the last.
printf '%s\n' $'5\tLoop <i>,<i>,<i>\t10\t1;60000;1' $'1\tMEAS:VOLT:DC?\t10\t' $'6\tLoopEnd\t10\t' \
    > "$work/long.run"

# The answers of the run's protocol (the autosave file, written at the end
# of the run like the workbook) against the workbook's number cells.
check_workbook() { # what
    local books autosaves answers cells
    books=("$log"/PK*.xlsx)
    autosaves=("$log"/PK*.log)
    [ ${#books[@]} = 1 ] && [ -f "${books[0]}" ] || fail "$1: not one workbook in Log/: $(ls -A "$log")"
    [ ${#autosaves[@]} = 1 ] && [ -f "${autosaves[0]}" ] || fail "$1: not one autosave file in Log/"
    "$python" "$reader" xlsx "${books[0]}" > "$work/cells" || fail "$1: openpyxl cannot read the workbook"
    answers=$(grep -c $'^Return:\t' "${autosaves[0]}" || true)
    cells=$(grep -c $'^A[0-9]*\tn\t' "$work/cells" || true)
    [ "$answers" -ge 5 ] || fail "$1: the run gave only $answers answers before the end"
    [ "$cells" = "$answers" ] || fail "$1: the workbook holds $cells of the run's $answers answers"
    ! ls -A "$log" | grep -q '^\.' || fail "$1: a hidden file is left in Log/: $(ls -A "$log")"
}

for how in quit TERM INT HUP; do
    rm -rf "$log" "$work/program/Parlotek.ini"
    mkdir -p "$log"
    cat > "$work/program/Parlotek.ini" <<'INI'
[PROTOKOLL]
ProtAutoSaveOn = 1
ProtAutoSaveInterval = 1
ProtAsExcel = 1
ProtAsList = 0
ProtAsTable = 0
ProtXlsFormat = 0
ProtXlsValueAs = 3
ProtXlsNewFile = 1

[APPLIKATION]
AppAboutAuto = 0
INI
    "$program" --demo "$work/long.run" > "$work/app.log" 2>&1 &
    pid=$!
    main=$(wait_window '^Parlotek$') || fail "$how: the main window did not appear"
    prg=$(wait_window '^Parlotek - Programm$') || fail "$how: the program window did not appear"
    sleep 1 # the deferred start-up has run
    xdotool mousemove --window "$prg" 200 200 key --window "$prg" F11
    sleep 2.5
    [ "$how" = TERM ] && import -window root "$shots/spreadsheet_quit_running.png"
    if [ "$how" = quit ]; then
        # The main window's quit button asks "Applikation beenden?" in a
        # window of its own; Return answers with the default, Yes.
        xdotool search --onlyvisible --class parlotek | sort > "$work/windows"
        xdotool mousemove --window "$main" 18 14 click 1
        question=
        for _ in $(seq 100); do
            question=$(xdotool search --onlyvisible --class parlotek | sort | comm -13 "$work/windows" - | head -n1)
            [ -n "$question" ] && break
            sleep 0.1
        done
        [ -n "$question" ] || fail "quit: the quit button asked no question"
        sleep 0.3
        xdotool mousemove --window "$question" 20 20 key Return
    else
        kill -$how $pid
    fi
    ended=0
    for _ in $(seq 100); do kill -0 $pid 2>/dev/null || { ended=1; break; }; sleep 0.1; done
    [ $ended = 1 ] || { kill -KILL $pid; fail "$how: the program did not end"; }
    wait $pid || true
    check_workbook "GUI $how"
done

# ---- the runner stopped by SIGTERM ------------------------------------------
rm -rf "$log"
mkdir -p "$log"
"$build/parlotek-run" --demo --settings "$source_dir/data/Devices/Parlotek-SIM.set" --xlsx "$log/Serie.xlsx" \
    "$work/long.run" > "$work/run.out" 2> "$work/run.err" &
pid=$!
sleep 2.5
kill -TERM $pid
status=0
wait $pid || status=$?
[ $status = 143 ] || fail "runner: exit status $status after SIGTERM, not 143: $(cat "$work/run.err")"
"$python" "$reader" xlsx "$log/Serie.xlsx" > "$work/cells" || fail "runner: openpyxl cannot read the workbook"
answers=$(grep -c $'^Return:\t' "$work/run.out" || true)
cells=$(grep -c $'^A[0-9]*\ts\t' "$work/cells" || true)
[ "$answers" -ge 5 ] || fail "runner: only $answers answers before SIGTERM"
[ "$cells" = "$answers" ] || fail "runner: the workbook holds $cells of the run's $answers answers"
[ -z "$(ls -A "$log" | grep -v '^Serie.xlsx$')" ] || fail "runner: files beside the workbook: $(ls -A "$log")"

echo "spreadsheet quit: all checks passed"
