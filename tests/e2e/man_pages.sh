#!/usr/bin/env bash
# The man pages (English and German) list exactly the options that each
# program's --help lists, and they render without warnings.
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

# Options of --help: "  --name" at the start of a line.
help_options() { "$build/$1" --help | sed -n 's/^  *\(--[a-z][a-z-]*\).*/\1/p' | sort -u; }
# Options of a man page: the tag line after each .TP in the options section.
man_options() {
    awk '/^\.SH/ { inside = ($2 == "OPTIONS" || $2 == "OPTIONEN") }
         inside && tp { print; tp = 0; next }
         inside && /^\.TP/ { tp = 1 }' "$1" |
        sed -n 's/^\.[A-Z]* *\\-\\-\([a-z\\-]*\).*/--\1/p' | sed 's/\\-/-/g' | sort -u
}

for program in parlotek parlotek-run parlotek-sim; do
    expected=$(help_options "$program")
    [ -n "$expected" ] || fail "$program --help lists no options"
    for page in "$source_dir/doc/man/$program.1" "$source_dir/doc/man/de/$program.1"; do
        listed=$(man_options "$page")
        [ "$listed" = "$expected" ] ||
            fail "$page lists other options than $program --help:"$'\n'"$(diff <(echo "$expected") <(echo "$listed") || true)"
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null || true)
        [ -z "$warnings" ] || fail "$page: $warnings"
    done
    "$build/$program" --version | grep -qx "$program [0-9][0-9.]*" || fail "$program --version"
done
echo "ok: man pages list the options of --help"
