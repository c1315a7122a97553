#!/usr/bin/env bash
# The manual: Parlotek.pdf is the laid-out manual with all its chapters, its
# pages render, every screenshot it shows is in the repository, and the
# screenshots still show the windows as the program draws them now.
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
work=$(mktemp -d /tmp/parlotek-manual.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

pdf="$build/Parlotek.pdf"
pages=$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')
[ "$pages" -ge 10 ] || fail "Parlotek.pdf has $pages pages: the one-page help instead of the manual?"
pdftotext -layout "$pdf" "$work/text.txt"
for chapter in "Schnellstart mit dem simulierten Messgerät" "Die Fenster" "Kommandoarten" \
               "Platzhalter, Parameter und Ausdrücke" "Schleifen" "Das Protokoll" \
               "Geräteeinstellungen" "Ports und Zugriffsrechte" "parlotek-run und parlotek-sim" \
               "Tastenkürzel" "Fehlersuche" "dialout" "#DATI" "Abfrage und Zahlenwerte" \
               "Tabellenkalkulation (xlsx)" "Zeitstempel und Hex-Trace" "parlotek-run --demo --xlsx"; do
    grep -qF "$chapter" "$work/text.txt" || fail "the manual lacks \"$chapter\""
done
pdftoppm -r 30 -png "$pdf" "$work/page"
[ "$(ls "$work"/page-*.png | wc -l)" -eq "$pages" ] || fail "not every page rendered"

html="$source_dir/doc/manual/Parlotek.html"
images="$source_dir/doc/manual/images"
shown=$(sed -n 's/.*src="images\/\([^"]*\)".*/\1/p' "$html" | sort -u)
[ "$shown" = "$(cd "$images" && ls *.png | sort)" ] || fail "the manual shows other pictures than doc/manual/images/ holds"

# Fresh screenshots against the committed ones: the same size, and at most a
# few changed pixels (one in a thousand: the cursor, a reading of the
# simulated instrument).
"$source_dir/scripts/manual-screenshots" "$build" "$work/shots" > "$work/shots.log" 2>&1 ||
    fail "taking screenshots: $(cat "$work/shots.log")"
for name in $shown; do
    old="$images/$name" new="$work/shots/$name"
    [ -f "$new" ] || fail "no new $name"
    [ "$(identify -format '%wx%h' "$old")" = "$(identify -format '%wx%h' "$new")" ] ||
        fail "$name changed size: run scripts/manual-screenshots and commit the pictures"
    changed=$(compare -metric AE -fuzz 10% "$old" "$new" null: 2>&1 || true)
    total=$(identify -format '%[fx:w*h]' "$old")
    [ "${changed%%.*}" -le $((total / 1000)) ] ||
        fail "$name: $changed of $total pixels differ: run scripts/manual-screenshots and commit the pictures"
done
echo "ok: manual of $pages pages, $(echo "$shown" | wc -l) screenshots current"
