#!/usr/bin/env bash
# parlotek-run --chart against the simulated instrument: the pictures have
# the size asked for and are valid files of their format (read back with the
# image tools), for a table run and a list run; a wrong file type is a usage
# error before anything is sent.
source "$(dirname "$0")/common.bash"

run="$build/parlotek-run"
settings="$source_dir/data/Devices/Parlotek-SIM.set"

printf '[PROTOKOLL]\nProtAsList = 0\nProtAsTable = 1\nProtTblColNum = 3\n' > "$work/table.ini"
printf '5\tLoop <i>,<i>,<i>\t10\t1;6;1\n7\tCellPos <i>,<i>\t10\t#LI;1\n0\tVOLT <f>\t10\t#LI*0.5\n1\tVOLT?\t10\t\n6\tLoopEnd\t10\t\n' \
    > "$work/table.run"
printf '5\tLoop <i>,<i>,<i>\t10\t1;4;1\n0\tVOLT <f>\t10\t#LI\n1\tVOLT?\t10\t\n6\tLoopEnd\t10\t\n' > "$work/list.run"

# ---- a table run, three formats -------------------------------------------
for format in png svg pdf; do
    "$run" --config "$work/table.ini" --demo --settings "$settings" --chart "$work/table.$format" \
        --chart-size 640x400 "$work/table.run" > /dev/null 2> "$work/table.err" \
        || fail "table run with --chart table.$format: $(cat "$work/table.err")"
done
[ "$(identify -format '%w %h %m' "$work/table.png")" = "640 400 PNG" ] || fail "the PNG is not 640 x 400"
grep -q '<svg [^>]*width="640" height="400"' "$work/table.svg" || fail "the SVG is not sized 640 x 400"
[ "$(identify -format '%w %h' "$work/table.svg")" = "640 400" ] || fail "the SVG does not read back as 640 x 400"
grep -q '<path' "$work/table.svg" || fail "the SVG draws nothing"
head -c 5 "$work/table.pdf" | grep -qx '%PDF-' || fail "the PDF has no PDF header"
tail -c 32 "$work/table.pdf" | grep -q '%%EOF' || fail "the PDF is not complete"
grep -aq 'MediaBox \[ 0 0 640 400 \]' "$work/table.pdf" || fail "the PDF page is not 640 x 400"
if gs -version > /dev/null 2>&1; then
    [ "$(identify -format '%w %h' "$work/table.pdf" 2>/dev/null)" = "640 400" ] || fail "the PDF does not read back"
fi

# ---- a list run: the answers over their arrival time ----------------------
"$run" --demo --settings "$settings" --chart "$work/list.png" "$work/list.run" > "$work/list.out" 2> "$work/list.err" \
    || fail "list run with --chart: $(cat "$work/list.err")"
[ "$(identify -format '%w %h' "$work/list.png")" = "1200 800" ] || fail "the default size is not 1200 x 800"
grep -c '^Return:' "$work/list.out" | grep -qx 4 || fail "the list run did not give four answers"

# ---- usage errors ---------------------------------------------------------
set +e
"$run" --demo --chart "$work/x.gif" "$work/list.run" > /dev/null 2> "$work/bad.err"
status=$?
"$run" --demo --chart "$work/x.png" --chart-size 10x10 "$work/list.run" > /dev/null 2>> "$work/bad.err"
status2=$?
set -e
[ $status -eq 3 ] || fail "a .gif chart gave exit status $status"
[ $status2 -eq 3 ] || fail "a 10x10 chart gave exit status $status2"
[ ! -e "$work/x.gif" ] && [ ! -e "$work/x.png" ] || fail "a refused chart left a file"
echo "chart export: ok"
