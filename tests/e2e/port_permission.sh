#!/usr/bin/env bash
# parlotek-run as an ordinary user against a device it may not open (a
# pseudo-terminal made crw-rw---- root:dialout): the plain message and the
# offered commands on standard error, nothing run; then the trap of a login
# session that started before the user joined the group (the group database
# lists the user, the process has not got the group); then a fresh login,
# which opens the device.
set -euo pipefail
build=$(cd "$1" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/sanitizer_env.bash"

if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: creating the ordinary user for this test needs root"
    exit 0
fi
getent group dialout > /dev/null || { echo "skipped: this system has no group dialout"; exit 0; }

work=$(mktemp -d /tmp/parlotek-permission.XXXXXX)
user="pkperm$$"
holder=""
cleanup() {
    [ -z "$holder" ] || kill "$holder" 2>/dev/null || true
    userdel -f "$user" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
useradd -M -N -d "$work/home" -s /bin/sh "$user"
chmod 755 "$work"
sanitizer_env_for "$work"
mkdir -p "$work/home" "$work/stubs"
chown "$user" "$work/home"

# sudo is there (a stub that records it was called: it must not be); pkexec
# is not, the user is in no sudo group: the commands to type use sudo.
printf '#!/bin/sh\necho "$@" >> %s/sudo.calls\n' "$work" > "$work/stubs/sudo"
chmod 755 "$work/stubs" "$work/stubs/sudo"

printf 'VER=3\nDEVICE=Testgeraet\nBAUD=9600\nDATA=8\nSTOP=1\nPARITY=0\nHANDSHAKE=0\nINBUFFER=1024\nOUTBUFFER=1024\nINMAXSIGNS=60\nINTERM=13\nINRETRY=5\nOUTTERM=13\nDELAYSHORT=15\nDELAYLONG=50\nDELAYERR=30\nERRQUERY=0\nERRQUERAS=\nERRGETCMD=\nERRGETSESR=\nINSUBSTRINGS=0\nINSUBTERM=44\n' \
    > "$work/device.set"
printf '0\t*RST\t10\t\n' > "$work/reset.run"
chmod 644 "$work/device.set" "$work/reset.run"

# The device: a pseudo-terminal held open by a helper, made like a serial
# device of the group dialout.
/usr/bin/python3 -c '
import os, pty, sys, time
m, s = pty.openpty()
print(os.ttyname(s), flush=True)
time.sleep(120)' > "$work/pty" &
holder=$!
for _ in $(seq 100); do [ -s "$work/pty" ] && break; sleep 0.05; done
device=$(head -n1 "$work/pty")
[ -c "$device" ] || fail "no pseudo-terminal"
chown root:dialout "$device"
chmod 660 "$device"

# Runs parlotek-run as the user; $1 how: login (groups of the group
# database, as a new login has them) or stale (only the user's own group,
# as a session started before the user joined dialout).
run_as() {
    local how=$1 uid gid
    uid=$(id -u "$user")
    gid=$(id -g "$user")
    local env=(env -i PATH="$work/stubs:/usr/bin:/bin" HOME="$work/home" LANG=C.UTF-8 "${sanitizer_env[@]}")
    local cmd=("$build/parlotek-run" --port "$device" --settings "$work/device.set" "$work/reset.run")
    if [ "$how" = login ]; then
        runuser -u "$user" -- "${env[@]}" "${cmd[@]}"
    else
        setpriv --reuid="$uid" --regid="$gid" --clear-groups -- "${env[@]}" "${cmd[@]}"
    fi
}

# ---- not in the group ------------------------------------------------------
status=0
run_as login > "$work/out1" 2> "$work/err1" || status=$?
[ "$status" -eq 3 ] || { cat "$work/err1" >&2; fail "exit status $status, expected 3"; }
for expected in \
    "konnte nicht initialisiert werden!" \
    "Grund: Zugriff verweigert" \
    "Kein Zugriff auf $device" \
    "Lesen und beschreiben dürfen sie nur root und die Mitglieder der Gruppe 'dialout';" \
    "'$user' gehört nicht dazu." \
    "Dauerhaft: $user in die Gruppe 'dialout' aufnehmen (wirkt ab der nächsten Anmeldung):" \
    "    sudo usermod -aG dialout $user" \
    "die Schnittstelle für alle Benutzer freigeben:" \
    "    sudo chmod o+rw $device"; do
    grep -qF -- "$expected" "$work/err1" || { cat "$work/err1" >&2; fail "missing: $expected"; }
done
[ ! -e "$work/sudo.calls" ] || fail "the runner ran sudo"

# ---- in the group, but the session started before --------------------------
usermod -aG dialout "$user"
status=0
run_as stale > "$work/out2" 2> "$work/err2" || status=$?
[ "$status" -eq 3 ] || { cat "$work/err2" >&2; fail "stale session: exit status $status, expected 3"; }
for expected in \
    "'$user' ist bereits Mitglied der Gruppe 'dialout', aber diese Anmeldung begann" \
    "'newgrp dialout'" \
    "    sudo chmod o+rw $device"; do
    grep -qF -- "$expected" "$work/err2" || { cat "$work/err2" >&2; fail "stale session, missing: $expected"; }
done
grep -qF "usermod" "$work/err2" && { cat "$work/err2" >&2; fail "stale session: usermod offered again"; }

# ---- a new login has the group ---------------------------------------------
status=0
run_as login > "$work/out3" 2> "$work/err3" || status=$?
[ "$status" -eq 0 ] || { cat "$work/err3" >&2; fail "after a new login: exit status $status"; }
grep -qF "Kein Zugriff" "$work/err3" && fail "after a new login: still refused"
[ ! -e "$work/sudo.calls" ] || fail "the runner ran sudo"
echo "ok: permission message and commands as $user; stale session explained; a new login opens $device"
