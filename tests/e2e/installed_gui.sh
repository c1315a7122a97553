#!/usr/bin/env bash
# The installed GUI, run by an ordinary user from a tree installed into a
# temporary DESTDIR (which that user cannot write), under a virtual X server:
# it starts, seeds the user's data directory, loads a program given on the
# command line into its window, F1 opens the installed manual (the PDF viewer
# is a stub), and at quit Parlotek.ini is written to $XDG_CONFIG_HOME.
set -euo pipefail
build=$(cd "$1" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/sanitizer_env.bash"

if [ -z "${PARLOTEK_E2E_INNER:-}" ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "skipped: creating the ordinary user for this test needs root"
        exit 0
    fi
    work=$(mktemp -d /tmp/parlotek-installed-gui.XXXXXX)
    user="pkgui$$"
    cleanup() { userdel -f "$user" 2>/dev/null || true; rm -rf "$work"; }
    trap cleanup EXIT
    useradd -M -N -d "$work/home" -s /bin/sh "$user"
    chmod 755 "$work"
    DESTDIR="$work/root" cmake --install "$build" --prefix /usr > /dev/null
    mkdir -p "$work/home" "$work/shots"
    chown "$user" "$work/home" "$work/shots"
    before=$(cd "$work/root" && find . -printf '%p %s %T@\n' | sort)
    sanitizer_env_for "$work"
    status=0
    runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$work/home" LANG=C.UTF-8 "${sanitizer_env[@]}" \
        PARLOTEK_E2E_INNER=1 WORK="$work" xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@" || status=$?
    mkdir -p "$build/e2e-shots"
    cp "$work"/shots/*.png "$build/e2e-shots/" 2>/dev/null || true
    [ "$status" -eq 0 ] || exit "$status"
    after=$(cd "$work/root" && find . -printf '%p %s %T@\n' | sort)
    [ "$before" = "$after" ] || fail "the installed tree changed"
    echo "ok: installed GUI as $user: XDG places, file argument, manual, configuration at quit"
    exit 0
fi

# ---- as the ordinary user, under Xvfb ----
root="$WORK/root"
home="$HOME"
stubs="$home/stubs"
mkdir -p "$stubs"
printf '#!/bin/sh\n[ "$1" = "-e" ] && shift\nexec sh -c "$*"\n' > "$stubs/xterm"
# Port discovery finds one port (no real device: nothing opens it), usable
# through the group dialout.
printf '#!/bin/sh\necho "[    0.900000] 00:05: ttyS99 at I/O 0x3f8 (irq = 4) is a 16550A"\n' > "$stubs/dmesg"
cat > "$stubs/ls" <<'STUB'
#!/bin/sh
if [ "$*" = "-l /dev/ttyS99" ]; then echo "crw-rw---- 1 root dialout 4, 99 Jan  1 00:00 /dev/ttyS99"
else exec /bin/ls "$@"; fi
STUB
printf '#!/bin/sh\necho "$(id -un) dialout"\n' > "$stubs/groups"
printf '#!/bin/sh\necho "stubviewer.desktop"\n' > "$stubs/xdg-mime"
printf '#!/bin/sh\necho "$@" >> "%s/viewer.log"\nexec sleep 30\n' "$home" > "$stubs/stubviewer"
chmod +x "$stubs"/*
export PATH="$stubs:$PATH"

# A program of the user's own, given on the command line.
mkdir -p "$home/Messungen"
printf '0\tSYST:BEEP\t100\t\n1\tMEAS:VOLT:DC?\t100\t\n' > "$home/Messungen/Eigenes.run"

"$root/usr/bin/parlotek" "$home/Messungen/Eigenes.run" > "$home/app.log" 2>&1 &
pid=$!
wait_window() { timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -n1; }
main=$(wait_window '^Parlotek$') || true
[ -n "$main" ] || fail "main window did not appear: $(cat "$home/app.log")"
program=$(wait_window '^\*?Parlotek - Programm$') || true
[ -n "$program" ] || { import -window root "$WORK/shots/installed_failed.png"; fail "the program given on the command line did not open its window: $(xdotool search --onlyvisible --name . getwindowname %@ 2>&1 | tr "\n" ";") $(cat "$home/app.log")"; }
sleep 1
import -window "$program" "$WORK/shots/installed_program_window.png"
[ -n "$(xdotool search --onlyvisible --name '^\*?Parlotek - Programm$' | head -n1)" ] ||
    fail "the program window closed again at the deferred start"

data="$home/.local/share/parlotek"
[ -f "$data/Run/Parlotek-SIM.run" ] || fail "the samples are not in $data"
[ -d "$data/Log" ] || fail "no $data/Log"

xdotool mousemove --window "$main" 85 20 key --window "$main" F1
for _ in $(seq 50); do [ -s "$home/viewer.log" ] && break; sleep 0.1; done
[ "$(cat "$home/viewer.log" 2>/dev/null)" = "$root/usr/share/parlotek/Parlotek.pdf" ] ||
    fail "F1 opened '$(cat "$home/viewer.log" 2>/dev/null)', not the installed manual"

# Escape asks "Applikation beenden?"; Return answers with the default, Yes.
xdotool mousemove --window "$main" 85 150 key --window "$main" Escape
timeout 10 xdotool search --sync --onlyvisible --name '^$' > /dev/null || true
sleep 0.5
xdotool key Return
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then kill $pid; fail "still running after the quit"; fi
wait $pid || fail "exit status $?"
ini="$home/.config/parlotek/Parlotek.ini"
[ -s "$ini" ] || fail "no $ini at quit: $(ls -la "$home/.config" 2>&1)"
