#!/usr/bin/env bash
# parlotek-run and a device that is pulled out and plugged in again: the
# simulated instrument behind a stable name in a by-id directory of the
# test; ended, and started again on a new pseudo-terminal behind the same
# name.
source "$(dirname "$0")/common.bash"

run="$build/parlotek-run"
sim="$build/parlotek-sim"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

byid="$work/by-id"
mkdir -p "$byid" "$work/by-path"
export PARLOTEK_SERIAL_BY_ID_DIR="$byid" PARLOTEK_SERIAL_BY_PATH_DIR="$work/by-path"
name="usb-Parlotek_SIM-1_0001-if00-port0"

printf 'VER=3\nDEVICE=SIM\nBAUD=9600\nDATA=8\nSTOP=1\nPARITY=0\nHANDSHAKE=0\nINBUFFER=1024\nOUTBUFFER=1024\nINMAXSIGNS=60\nINTERM=13\nINRETRY=5\nOUTTERM=13\nDELAYSHORT=15\nDELAYLONG=50\nDELAYERR=30\nERRQUERY=0\nERRQUERAS=\nERRGETCMD=\nERRGETSESR=\nINSUBSTRINGS=0\nINSUBTERM=44\n' \
    > "$work/sim.set"
# 40 passes: the source voltage set to the pass number, then read back.
printf '5\tLoop <i>,<i>,<i>\t10\t1;40;1\n0\tVOLT <i>\t60\t#LI\n1\tVOLT?\t10\t\n6\tLoopEnd\t10\t\n' > "$work/series.run"

# Starts the instrument behind the stable name; sets $sim_pid.
start_sim() {
    local log="$1" out="$work/sim.$RANDOM.out"
    "$sim" --link="$byid/$name" --log="$log" > "$out" &
    sim_pid=$!
    pids+=($sim_pid)
    for _ in $(seq 100); do [ -L "$byid/$name" ] && [ -s "$out" ] && return; sleep 0.05; done
    fail "the simulated instrument made no link"
}
# The VOLT values an instrument's log received, one per line.
volts() { grep -o '^VOLT [0-9]*' "$1" | cut -d' ' -f2; }

# ---- pulled out and plugged in again during the series ----------------------
start_sim "$work/sim1.log"
first_device=$(readlink "$byid/$name")
"$run" --port "$name" --settings "$work/sim.set" --reconnect 20 --log "$work/series.log" "$work/series.run" \
    > "$work/series.out" 2> "$work/series.err" &
runner=$!
pids+=($runner)
for _ in $(seq 200); do [ "$(volts "$work/sim1.log" | wc -l)" -ge 8 ] && break; sleep 0.05; done
kill "$sim_pid"; wait "$sim_pid" 2>/dev/null || true    # pulled out: the pty and the link go
# Other devices take the free pseudo-terminals up to the freed one, so the
# instrument comes back under another device name, as an adapter gets
# another ttyUSB number. (Tests running alongside open and close
# pseudo-terminals too, so the freed one need not be the next one given.)
sleep 0.5
for holder in $(seq 20); do
    "$sim" > "$work/holder$holder.out" &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$work/holder$holder.out" ] && break; sleep 0.02; done
    [ "$(head -n1 "$work/holder$holder.out")" = "$first_device" ] && break
done
[ -e /proc/$runner ] || fail "the runner did not wait for the device"
start_sim "$work/sim2.log"                              # plugged in again
[ "$(readlink "$byid/$name")" != "$first_device" ] || fail "the second instrument got the same device"
set +e
wait "$runner"
status=$?
set -e
[ $status -eq 0 ] || { cat "$work/series.err" >&2; fail "series with a replug: exit status $status"; }
grep -qE "nicht mehr erreichbar um [0-9:]{8} - Lauf wartet auf das Ger" "$work/series.out" \
    || fail "no protocol row for the loss"
grep -qE "wieder erreichbar um [0-9:]{8} \(getrennt seit [0-9:]{8}\) - Lauf geht weiter" "$work/series.out" \
    || fail "no protocol row with the gap"
grep -q "waiting up to 20 s" "$work/series.err" || fail "the runner did not say that it waits"
grep -q "the device is back at " "$work/series.err" || fail "the runner did not say that the device is back"
# Every pass reached an instrument: the line the loss cut off was repeated,
# none was skipped.
[ "$(sort -n -u <(volts "$work/sim1.log") <(volts "$work/sim2.log") | tr '\n' ' ')" = "$(seq -s ' ' 1 40) " ] \
    || fail "passes missing: $(sort -n -u <(volts "$work/sim1.log") <(volts "$work/sim2.log") | tr '\n' ' ')"
[ "$(volts "$work/sim2.log" | tail -n1)" = 40 ] || fail "the series did not end on the second instrument"
[ "$(grep -c "^Return:" "$work/series.out")" -ge 40 ] || fail "answers missing"
cp "$work/series.out" "$shots/reconnect-series.txt"

# ---- without --reconnect the run ends as before ------------------------------
start_sim "$work/sim3.log"
"$run" --port "$byid/$name" --settings "$work/sim.set" "$work/series.run" > "$work/off.out" 2> "$work/off.err" &
runner=$!
pids+=($runner)
for _ in $(seq 200); do [ "$(volts "$work/sim3.log" | wc -l)" -ge 3 ] && break; sleep 0.05; done
kill "$sim_pid"; wait "$sim_pid" 2>/dev/null || true
set +e
wait "$runner"
status=$?
set -e
[ $status -eq 2 ] || fail "without --reconnect: exit status $status, expected 2"
grep -q "nicht mehr erreichbar - Lauf beendet" "$work/off.out" || fail "without --reconnect: no protocol row"
! grep -q "Lauf wartet" "$work/off.out" || fail "without --reconnect the run waited"

# ---- --reconnect 2 and the device does not come back -------------------------
start_sim "$work/sim4.log"
"$run" --port "$name" --settings "$work/sim.set" --reconnect 2 "$work/series.run" \
    > "$work/gone.out" 2> "$work/gone.err" &
runner=$!
pids+=($runner)
for _ in $(seq 200); do [ "$(volts "$work/sim4.log" | wc -l)" -ge 3 ] && break; sleep 0.05; done
kill "$sim_pid"; wait "$sim_pid" 2>/dev/null || true
lost=$(date +%s%N)
set +e
wait "$runner"
status=$?
set -e
waited_ms=$((($(date +%s%N) - lost) / 1000000))
[ $status -eq 2 ] || fail "--reconnect 2 without return: exit status $status, expected 2"
grep -q "did not come back within 2 s" "$work/gone.err" || fail "--reconnect 2: no message"
grep -q "nicht wieder erreichbar - Lauf beendet" "$work/gone.out" || fail "--reconnect 2: no protocol row"
# About 2 s: not at once, and not much later (a busy machine gets a margin).
[ $waited_ms -ge 1900 ] && [ $waited_ms -le 6000 ] || fail "--reconnect 2 ended after $waited_ms ms"

# ---- options ----------------------------------------------------------------
for bad in 0 -1 abc 2x; do
    set +e
    "$run" --port "$name" --reconnect "$bad" "$work/series.run" > /dev/null 2> "$work/bad.err"
    status=$?
    set -e
    [ $status -eq 3 ] || fail "--reconnect $bad: exit status $status, expected 3"
done
echo "reconnect: ok"
