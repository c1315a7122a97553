#!/usr/bin/env bash
# parlotek-run when things go wrong: odd bytes from a device, a full disk
# for the protocol file, a device that vanishes mid-run, a signal.
source "$(dirname "$0")/common.bash"

run="$build/parlotek-run"
device_script="$source_dir/tests/e2e/fake_device.py"
pids=()
mounted=""
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    [ -z "$mounted" ] || umount -l "$mounted" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Terminators CR both ways, no error queries.
printf 'VER=3\nDEVICE=Testgeraet\nBAUD=9600\nDATA=8\nSTOP=1\nPARITY=0\nHANDSHAKE=0\nINBUFFER=1024\nOUTBUFFER=1024\nINMAXSIGNS=60\nINTERM=13\nINRETRY=5\nOUTTERM=13\nDELAYSHORT=15\nDELAYLONG=50\nDELAYERR=30\nERRQUERY=0\nERRQUERAS=\nERRGETCMD=\nERRGETSESR=\nINSUBSTRINGS=0\nINSUBTERM=44\n' \
    > "$work/device.set"

# Starts the scripted device with the given options; sets $device.
start_device() {
    local out="$work/device.$RANDOM.out"
    /usr/bin/python3 "$device_script" "$@" > "$out" &
    pids+=($!)
    device_pid=$!
    for _ in $(seq 100); do [ -s "$out" ] && break; sleep 0.05; done
    device=$(head -n1 "$out")
    [ -e "$device" ] || fail "the scripted device gave no path"
}

# ---- a NUL and other control bytes in an answer ---------------------------
start_device --answer "312E3500474C55451B5B326A0941"   # "1.5" NUL "GLUE" ESC "[2j" TAB "A"
printf '1\tMEAS?\t10\t\n1\tMEAS?\t10\t\n0\tENDE\t10\t\n' > "$work/nul.run"
set +e
"$run" --port "$device" --settings "$work/device.set" --log "$work/nul.log" "$work/nul.run" \
    > "$work/nul.out" 2> "$work/nul.err"
status=$?
set -e
[ $status -eq 0 ] || fail "run with control bytes: exit status $status"
answer_row="$(printf 'Return:\t1.5\\x00GLUE\\x1B[2j\\tA')"
[ "$(grep -cF "$answer_row" "$work/nul.out")" -eq 2 ] || { cat -A "$work/nul.out" >&2; fail "answers not shown with visible control bytes, one row each"; }
grep -qF "$(printf 'Comnd:\tENDE')" "$work/nul.out" || fail "the row after the answers is missing"
! grep -q "$(printf '\x1b')" "$work/nul.out" || fail "an escape byte reached standard output"
[ "$(wc -l < "$work/nul.out")" -eq "$(($(wc -l < "$work/nul.log") - 1))" ] \
    || fail "standard output and protocol file have a different number of rows"
grep -qaF "$(printf '1.5\x01')" <(tr '\000' '\001' < "$work/nul.log") || fail "the protocol file lost the NUL byte"

# ---- a full disk for the protocol file -------------------------------------
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP full disk: mounting a small tmpfs needs root"
elif ! mkdir -p "$work/disk" || ! mount -t tmpfs -o size=64k tmpfs "$work/disk" 2>/dev/null; then
    echo "SKIP full disk: cannot mount a small tmpfs here"
else
    mounted="$work/disk"
    printf '0\tCMD <i>\t0\t1\n%.0s' $(seq 150) > "$work/long.run"
    "$run" --port "$device" --settings "$work/device.set" --log "$work/disk/messung.log" "$work/nul.run" \
        > /dev/null 2>&1 || fail "the first protocol file could not be written"
    cp "$work/disk/messung.log" "$work/good.log"
    head -c 100000 /dev/zero > "$work/disk/filler" 2>/dev/null || true
    set +e
    "$run" --port "$device" --settings "$work/device.set" --log "$work/disk/messung.log" "$work/long.run" \
        > /dev/null 2> "$work/full.err"
    status=$?
    set -e
    [ $status -eq 3 ] || fail "full disk: exit status $status, expected 3"
    grep -q "messung.log" "$work/full.err" || fail "full disk: no message naming the file"
    cmp -s "$work/good.log" "$work/disk/messung.log" || fail "full disk: the old protocol file was damaged"
    [ "$(ls -A "$work/disk")" = "$(printf 'filler\nmessung.log')" ] || fail "full disk: a temporary file was left: $(ls -A "$work/disk")"
    umount -l "$work/disk"
    mounted=""
fi

# ---- the device vanishes mid-run --------------------------------------------
start_device --vanish-after 2
printf '0\tCMD1\t10\t\n0\tCMD2\t10\t\n0\tCMD3\t10\t\n0\tCMD4\t10\t\n0\tCMD5\t10\t\n' > "$work/five.run"
set +e
"$run" --port "$device" --settings "$work/device.set" --log "$work/vanish.log" "$work/five.run" \
    > "$work/vanish.out" 2> "$work/vanish.err"
status=$?
set -e
[ $status -eq 2 ] || fail "vanished device: exit status $status, expected 2"
grep -qF "$device ist nicht mehr erreichbar" "$work/vanish.err" || { cat "$work/vanish.err" >&2; fail "vanished device: no message naming the port"; }
grep -qF "$(printf 'ComPort\t\t\t#0 %s nicht mehr erreichbar - Lauf beendet' "$device")" "$work/vanish.out" \
    || { cat "$work/vanish.out" >&2; fail "vanished device: no protocol row saying so"; }
! grep -q "CMD4\|CMD5\|Return-Err" "$work/vanish.out" || fail "vanished device: the run went on"
grep -q "CMD1" "$work/vanish.log" && grep -q "nicht mehr erreichbar" "$work/vanish.log" \
    || fail "vanished device: the protocol file lacks the rows"

# ---- signals: the run stops, the protocol so far is written ------------------
start_device
printf '0\tCMD1\t10\t\n0\tCMD2\t60000\t\n0\tCMD3\t10\t\n' > "$work/long_pause.run"
for signal in TERM INT HUP; do
    rm -f "$work/signal.log"
    "$run" --port "$device" --settings "$work/device.set" --log "$work/signal.log" "$work/long_pause.run" \
        > "$work/signal.out" 2>&1 < /dev/null &
    runner=$!
    for _ in $(seq 100); do grep -q CMD2 "$work/signal.out" 2>/dev/null && break; sleep 0.05; done
    kill -$signal $runner
    set +e
    wait $runner
    status=$?
    set -e
    expected=$((128 + $(kill -l $signal)))
    [ $status -eq $expected ] || fail "SIG$signal: exit status $status, expected $expected"
    grep -q CMD2 "$work/signal.log" || fail "SIG$signal: the protocol so far was not written"
    ! grep -q CMD3 "$work/signal.log" || fail "SIG$signal: the run went on"
done

# ---- the simulated instrument of --demo ends with the runner -----------------
"$run" --demo "$work/long_pause.run" > "$work/demo.out" 2>&1 &
runner=$!
for _ in $(seq 100); do grep -q CMD2 "$work/demo.out" 2>/dev/null && break; sleep 0.05; done
sim_pid=$(pgrep -P $runner parlotek-sim || true)
[ -n "$sim_pid" ] || fail "--demo started no parlotek-sim"
kill -KILL $runner
wait $runner 2>/dev/null || true
for _ in $(seq 40); do kill -0 "$sim_pid" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$sim_pid" 2>/dev/null && [ "$(ps -o stat= -p "$sim_pid" | cut -c1)" != Z ]; then
    kill "$sim_pid"
    fail "parlotek-sim outlived the killed runner"
fi

echo "runner faults: ok"
