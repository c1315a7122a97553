#!/usr/bin/env bash
# parlotek-run against parlotek-sim with the spreadsheet output: the workbook
# of every "Format:"/"Inhalt:" combination read back with openpyxl (cell
# places, numbers against texts, the start cell), CSV of both layouts in
# both forms read back with Python's csv module, the hex trace against what
# the instrument logged, time stamps, and a run killed mid-way.
source "$(dirname "$0")/common.bash"

run="$build/parlotek-run"
settings="$source_dir/data/Devices/Parlotek-SIM.set"
reader="$source_dir/tests/support/read_sheet.py"
python=/usr/bin/python3

"$build/parlotek-sim" --log="$work/received.log" > "$work/sim.out" 2> "$work/sim.err" &
sim=$!
trap 'kill $sim 2>/dev/null; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/sim.out" ] && break; sleep 0.1; done
device=$(head -n1 "$work/sim.out")
[ -e "$device" ] || fail "parlotek-sim gave no device"

# Three passes set the source voltage to 1, 2, 3 and read it back into grid
# column 2, row 1 to 3; then "Ende" is written at row 4, column 2.
printf '%s\n' $'5\tLoop <i>,<i>,<i>\t10\t1;3;1' $'7\tCellPos <i>,<i>\t10\t#LI;2' $'0\tVOLT <f>\t10\t#LI' \
    $'1\tVOLT?\t10\t' $'6\tLoopEnd\t10\t' $'7\tCellPos <i>,<i>\t10\t4;2' $'8\tWrite <s>\t10\tEnde' > "$work/series.run"

cells() { "$python" "$reader" xlsx "$1" | grep -v '^#sheet' | sort; }

check_workbook() { # format content expected-cells
    local name="f$1c$2"
    printf '[PROTOKOLL]\nProtTblColNum = 3\nProtXlsFormat = %s\nProtXlsValueAs = %s\nProtXlsRow = 2\nProtXlsCol = 2\n' \
        "$1" "$2" > "$work/$name.ini"
    "$run" --config "$work/$name.ini" --port "$device" --settings "$settings" --xlsx "$work/$name.xlsx" \
        "$work/series.run" > "$work/$name.out" 2> "$work/$name.err" || fail "$name: the run failed"
    printf '%s\n' "${@:3}" | sort > "$work/$name.expected"
    cells "$work/$name.xlsx" > "$work/$name.cells" || fail "$name: openpyxl cannot read the workbook"
    diff -u "$work/$name.expected" "$work/$name.cells" || fail "$name: unexpected cells"
}

# List format: one row per output from the start cell B2.
check_workbook 0 0 $'B2\ts\tVOLT?' $'C2\ts\t1.0000' $'B3\ts\tVOLT?' $'C3\ts\t2.0000' $'B4\ts\tVOLT?' \
    $'C4\ts\t3.0000' $'B5\ts\tEnde'
check_workbook 0 1 $'B2\ts\tVOLT?' $'C2\tn\t1.0' $'B3\ts\tVOLT?' $'C3\tn\t2.0' $'B4\ts\tVOLT?' $'C4\tn\t3.0' \
    $'B5\ts\tEnde'
check_workbook 0 2 $'B2\ts\t1.0000' $'B3\ts\t2.0000' $'B4\ts\t3.0000' $'B5\ts\tEnde'
check_workbook 0 3 $'B2\tn\t1.0' $'B3\tn\t2.0' $'B4\tn\t3.0' $'B5\ts\tEnde'
# Table format: grid row r, column c from B2; with the query two sheet
# columns per grid column (grid column 2 is D and E).
check_workbook 1 0 $'D2\ts\tVOLT?' $'E2\ts\t1.0000' $'D3\ts\tVOLT?' $'E3\ts\t2.0000' $'D4\ts\tVOLT?' \
    $'E4\ts\t3.0000' $'E5\ts\tEnde'
check_workbook 1 1 $'D2\ts\tVOLT?' $'E2\tn\t1.0' $'D3\ts\tVOLT?' $'E3\tn\t2.0' $'D4\ts\tVOLT?' $'E4\tn\t3.0' \
    $'E5\ts\tEnde'
check_workbook 1 2 $'C2\ts\t1.0000' $'C3\ts\t2.0000' $'C4\ts\t3.0000' $'C5\ts\tEnde'
check_workbook 1 3 $'C2\tn\t1.0' $'C3\tn\t2.0' $'C4\tn\t3.0' $'C5\ts\tEnde'
# The protocol window's layout follows "Format:": the table run's protocol
# file is the grid, the list run's the list.
"$run" --config "$work/f1c3.ini" --port "$device" --settings "$settings" --xlsx "$work/again.xlsx" \
    --log "$work/f1c3.log" "$work/series.run" > /dev/null 2>&1 || fail "table run with --log failed"
printf '\t1\t2\t3\n1\t\t1\t\n2\t\t2\t\n3\t\t3\t\n4\t\tEnde\t\n' > "$work/grid.expected"
diff -u "$work/grid.expected" "$work/f1c3.log" || fail "the table run's protocol is not the grid"
grep -qxF "$(printf 'Return:\t3.0000\t100\t')" "$work/f0c3.out" || fail "the list run printed no list rows"

# ---- CSV of both layouts in both forms -------------------------------------
# A device answer holding ";" and ",", an error text holding quotes, and a
# written text with umlauts.
printf '%s\n' $'0\tVOLT <f>\t10\t-12.5' $'1\tVOLT?\t10\t' $'1\t*IDN?;VOLT?\t10\t' $'0\tFOO\t10\t' \
    $'8\tWrite <s>\t10\tGr\xf6\xdfe' > "$work/csv.run"
printf '[PROTOKOLL]\nProtLstOutCtrl = 1\n' > "$work/list.ini"
printf '[PROTOKOLL]\nProtAsList = 0\nProtAsTable = 1\nProtTblColNum = 2\nProtTblValueAs = 2\n' > "$work/table.ini"
for layout in list table; do
    for form in german international; do
        extra=(); sep=';'
        [ $form = international ] && extra=(--csv-international) && sep=','
        "$run" --config "$work/$layout.ini" --port "$device" --settings "$settings" --csv "$work/$layout-$form.csv" \
            "${extra[@]}" "$work/csv.run" > /dev/null 2>&1 || fail "csv $layout $form: the run failed"
        "$python" "$reader" csv "$work/$layout-$form.csv" "$sep" > "$work/$layout-$form.fields" ||
            fail "csv $layout $form: the csv module cannot read it"
    done
done
field() { # file cell text
    grep -qxF "$2"$'\t'"$3" "$work/$1.fields" || fail "$1: field $2 is not '$3'"
}
for form in german international; do
    field list-$form 1:4 "Fehlercode / Steuerkommando:"
    field list-$form 7:2 "Parlotek,SIM-1,0,1.0;-12.5000"
    field list-$form 9:4 "Größe"
    grep -qF "8:4"$'\t'"Err-#: '%100000' = -113,\"Undefined header\"" "$work/list-$form.fields" ||
        fail "list-$form: the error text with its quotes did not survive"
    field table-$form 2:2 "Größe"
    field table-$form 1:3 "2"
done
field list-german 5:2 "-12,5000"
field list-international 5:2 "-12.5000"

# ---- hex trace and time stamps ----------------------------------------------
printf '1\t*IDN?\t10\t\n' > "$work/idn.run"
: > "$work/received.log"
"$run" --port "$device" --settings "$settings" --trace --timestamps "$work/idn.run" > "$work/idn.out" \
    2> "$work/idn.err" || fail "traced run failed"
# The query goes out after the status reset the error queries ask for.
sent=$(while IFS= read -r line; do printf '%s\r' "$line"; done < "$work/received.log" | od -An -tx1 | tr a-f A-F | xargs)
grep -q "^> ${sent// 0D/ 0D=CR}\$" "$work/idn.err" || fail "the trace of the query differs from what the instrument got: $sent"
answer=$(printf 'Parlotek,SIM-1,0,1.0\r' | od -An -tx1 | tr a-f A-F | xargs)
grep -q "^< ${answer// 0D/ 0D=CR}\$" "$work/idn.err" || fail "the trace does not show the answer's bytes"
grep -qE $'^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}\tReturn:\tParlotek,SIM-1,0,1.0' \
    "$work/idn.out" || fail "no time stamp in front of the answer row"
sort -c <(cut -f1 "$work/idn.out") || fail "time stamps go backwards"
"$run" --port "$device" --settings "$settings" "$work/idn.run" > "$work/plain.out" 2>&1 || fail "plain run failed"
grep -qx $'Return:\tParlotek,SIM-1,0,1.0\t100\t' "$work/plain.out" || fail "without --timestamps the rows changed"
! grep -q '^[<>] ' "$work/plain.out" || fail "a trace without --trace"

# ---- a run killed mid-way ---------------------------------------------------
printf '%s\n' $'5\tLoop <i>,<i>,<i>\t10\t1;100000;1' $'1\tVOLT?\t10\t' $'6\tLoopEnd\t10\t' > "$work/long.run"
cp "$work/f0c3.xlsx" "$work/kept.xlsx"
"$run" --port "$device" --settings "$settings" --xlsx "$work/kept.xlsx" "$work/long.run" > /dev/null 2>&1 &
victim=$!
sleep 1.5
kill -9 $victim
wait $victim 2>/dev/null || true
"$python" "$reader" xlsx "$work/kept.xlsx" > /dev/null || fail "a killed run left a broken workbook"
echo "spreadsheet output: all checks passed"
