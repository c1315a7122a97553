#!/usr/bin/env bash
# The installed programs, run by an ordinary user from a tree installed into
# a temporary DESTDIR: parlotek-run runs the installed sample program against
# the simulated instrument, finds the user's configuration in the XDG places
# and writes nothing into the installed tree.
set -euo pipefail
build=$(cd "$1" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/sanitizer_env.bash"
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: creating the ordinary user for this test needs root"
    exit 0
fi

work=$(mktemp -d /tmp/parlotek-installed.XXXXXX)
user="pkinst$$"
cleanup() { userdel -f "$user" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
useradd -M -N -d "$work/home" -s /bin/sh "$user"
chmod 755 "$work"
sanitizer_env_for "$work"
root="$work/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr > /dev/null
mkdir -p "$work/home"
chown "$user" "$work/home"
before=$(cd "$root" && find . -printf '%p %s %T@\n' | sort)

# As the user, with the XDG defaults (~/.config, ~/.local/share).
as_user() {
    (cd "$work/home" && runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$work/home" LANG=C.UTF-8 "${sanitizer_env[@]}" "$@")
}
as_user "$root/usr/bin/parlotek-run" --demo "$root/usr/share/parlotek/Run/Parlotek-SIM.run" \
    > "$work/out.txt" 2> "$work/err.txt" || fail "exit status $?: $(cat "$work/err.txt")"
grep -q $'^OpenPort\t' "$work/out.txt" || fail "no OpenPort row: $(cat "$work/out.txt")"
grep -q $'^Return:\tParlotek,SIM-1,0,1.0\t' "$work/out.txt" || fail "no identity: $(cat "$work/out.txt")"
data="$work/home/.local/share/parlotek"
for f in Cmd/Parlotek-SIM.cml Run/Parlotek-SIM.run Devices/Parlotek-SIM.set; do
    [ -f "$data/$f" ] || fail "the sample $f was not put into $data"
done
[ -d "$data/Log" ] || fail "no $data/Log"
[ "$(stat -c %U "$data/Run/Parlotek-SIM.run")" = "$user" ] || fail "the samples do not belong to the user"

# The user's configuration: without port rows in the list protocol; the
# log goes where the user runs the program, here the Log directory.
mkdir -p "$work/home/.config/parlotek"
printf '[PROTOKOLL]\nProtLstOutPort = 0\n' > "$work/home/.config/parlotek/Parlotek.ini"
chown -R "$user" "$work/home/.config"
(cd "$data/Log" && runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$work/home" "${sanitizer_env[@]}" \
    "$root/usr/bin/parlotek-run" --demo --log messung.log "$data/Run/Parlotek-SIM.run") \
    > "$work/out2.txt" 2> "$work/err2.txt" || fail "second run: exit status $?: $(cat "$work/err2.txt")"
if grep -q $'^OpenPort\t' "$work/out2.txt"; then fail "the user's Parlotek.ini was not read"; fi
grep -q $'^Return:\tParlotek,SIM-1,0,1.0\t' "$work/out2.txt" || fail "second run: $(cat "$work/out2.txt")"
grep -q 'Parlotek,SIM-1' "$data/Log/messung.log" || fail "no log in $data/Log"

after=$(cd "$root" && find . -printf '%p %s %T@\n' | sort)
[ "$before" = "$after" ] || fail "the installed tree changed:"$'\n'"$(diff <(echo "$before") <(echo "$after") || true)"
echo "ok: installed parlotek-run as $user, files in the XDG places"
