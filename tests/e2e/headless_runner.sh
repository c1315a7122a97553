#!/usr/bin/env bash
# parlotek-run end to end against parlotek-sim: what the device received, the
# protocol on standard output and in the --log file, and the exit statuses.
source "$(dirname "$0")/common.bash"

run="$build/parlotek-run"
settings="$source_dir/data/Devices/Parlotek-SIM.set"

# The instrument, logging every command it receives.
"$build/parlotek-sim" --log="$work/received.log" > "$work/sim.out" 2> "$work/sim.err" &
sim=$!
trap 'kill $sim 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/sim.out" ] && break; sleep 0.1; done
device=$(head -n1 "$work/sim.out")
[ -e "$device" ] || fail "parlotek-sim gave no device"

expect_status() { # expected actual what
    [ "$2" -eq "$1" ] || fail "$3: exit status $2, expected $1"
}

# ---- a list run ----------------------------------------------------------
printf '0\t*RST\t10\t\n1\tMEAS:VOLT:DC?\t10\t\n0\tVOLT <f>\t10\t2.50\n1\tVOLT?\t10\t\n0\tFOO:BAR\t10\t\n' \
    > "$work/list.run"
: > "$work/received.log"
set +e
"$run" --port "$device" --settings "$settings" --log "$work/list.log" "$work/list.run" \
    > "$work/list.out" 2> "$work/list.err"
status=$?
set -e
expect_status 0 $status "list run"
printf '*RST\n*ESR?\nSYST:CLE\nMEAS:VOLT:DC?\nVOLT 2.5\n*ESR?\nSYST:CLE\nVOLT?\nFOO:BAR\n*ESR?\nSYST:ERR?\n*CLS\n' \
    > "$work/expected.log"
diff -u "$work/expected.log" "$work/received.log" || fail "the device received other commands"
grep -qxF "$(printf 'Return:\t2.5000\t100\t')" "$work/list.out" || fail "no answer 2.5000 on standard output"
grep -qF "$(printf 'Comnd:\tFOO:BAR\t10\tErr-#: ')" "$work/list.out" || fail "no error text on the command's row"
grep -qF '%100000' "$work/list.out" || fail "the error text does not name bit 32"
head -n1 "$work/list.log" | grep -qxF "$(printf 'COM-Port:\tSenden / Empfangen\tPause\tFehlercode / Steuerkommando:')" \
    || fail "the protocol file has no header line"
[ "$(tail -n +2 "$work/list.log")" = "$(cat "$work/list.out")" ] || fail "protocol file and standard output differ"

# ---- a table run ---------------------------------------------------------
printf '[PROTOKOLL]\nProtAsList = 0\nProtAsTable = 1\nProtTblColNum = 3\nProtTblValueAs = 1\n' > "$work/table.ini"
printf '5\tLoop <i>,<i>,<i>\t10\t1;3;1\n7\tCellPos <i>,<i>\t10\t#LI;2\n0\tVOLT <f>\t10\t#LI\n1\tVOLT?\t10\t\n6\tLoopEnd\t10\t\n7\tCellPos <i>,<i>\t10\t4;3\n8\tWrite <s>\t10\tEnde\n' \
    > "$work/table.run"
: > "$work/received.log"
set +e
"$run" --config "$work/table.ini" --port "$device" --settings "$settings" --log "$work/table.log" \
    "$work/table.run" > "$work/table.out" 2> "$work/table.err"
status=$?
set -e
expect_status 0 $status "table run"
[ ! -s "$work/table.out" ] || fail "a table run printed rows on standard output"
printf '\t1\t2\t3\n1\t\t1\t\n2\t\t2\t\n3\t\t3\t\n4\t\t\tEnde\n' > "$work/expected_table.log"
diff -u "$work/expected_table.log" "$work/table.log" || fail "unexpected table protocol"

# ---- exit statuses -------------------------------------------------------
: > "$work/received.log"
printf '1\t*IDN?\t10\t3\n' > "$work/mismatch.run"
set +e
"$run" --port "$device" --settings "$settings" --log "$work/check.log" "$work/mismatch.run" > /dev/null 2> "$work/check.err"
status=$?
set -e
expect_status 1 $status "failed check"
grep -q "Programmzeile: 1" "$work/check.err" || fail "no check message on standard error"
[ ! -s "$work/received.log" ] || fail "something was sent although the check failed"
[ -s "$work/check.log" ] || fail "no protocol file after a failed check"

printf '14\tMsgBox <s>,<i>\t10\tWeiter?;2\n0\t*RST\t10\t\n' > "$work/question.run"
set +e
"$run" --answer no --port "$device" "$work/question.run" > /dev/null 2> "$work/question.err"
status=$?
set -e
expect_status 2 $status "MsgBox answered No"
grep -qx "Parlotek: Weiter?" "$work/question.err" || fail "the message box is not on standard error"

set +e
"$run" --port "$device" "$work/missing.run" > /dev/null 2>&1; expect_status 3 $? "missing program"
"$run" --port /dev/parlotek-no-such-port "$work/list.run" > /dev/null 2> "$work/port.err"; expect_status 3 $? "missing port"
"$run" --port "$device" --settings "$work/missing.set" "$work/list.run" > /dev/null 2>&1; expect_status 3 $? "missing settings"
"$run" --bogus > /dev/null 2>&1; expect_status 3 $? "unknown option"
set -e
grep -q "weiteren Programm geöffnet sein!" "$work/port.err" || fail "no message for the port that cannot be opened"

# ---- the demo ------------------------------------------------------------
set +e
(cd "$build" && "$run" --demo --settings Devices/Parlotek-SIM.set Run/Parlotek-SIM.run) > "$work/demo.out" 2> "$work/demo.err"
status=$?
set -e
expect_status 0 $status "demo"
grep -q "Parlotek,SIM-1" "$work/demo.out" || fail "the demo did not ask the instrument's identity"
echo "ok: list and table runs, exit statuses, demo"
